// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QPushButton;

namespace windows {

/**
 * A small modeless window of the program: a tool window with a title and a close box only,
 * not in the task bar, deleted once closed. Its close handling runs exactly once, whichever
 * way it is closed.
 */
class ToolWindow : public QWidget {
    Q_OBJECT
  public:
    explicit ToolWindow(QWidget* parent = nullptr);

  signals:
    /** The close handling ran; the window is about to be deleted. */
    void closed();

  protected:
    /** What the window stores and restores as it closes. */
    virtual void closeHandling() = 0;
    /** The button Esc presses, from whichever control has the focus. */
    void setEscapeButton(QPushButton* button) { m_escape = button; }

    void closeEvent(QCloseEvent* event) final;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QPushButton* m_escape = nullptr;
    bool m_closed = false;
};

}  // namespace windows

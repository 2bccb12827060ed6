// SPDX-License-Identifier: MIT
#pragma once

#include "windows/dialogs/toolwindow.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace store {
class SettingsStore;
}

namespace windows {

/**
 * The About window ("frmAbout"): the program's title and version, and the user's name that
 * face files record as their author. The name is stored whenever the window closes.
 */
class AboutWindow final : public ToolWindow {
    Q_OBJECT
  public:
    /** Runs the load handling: title, position, the stored name, the title labels. */
    explicit AboutWindow(store::SettingsStore& store, QWidget* parent = nullptr);
    ~AboutWindow() override;

  protected:
    void closeHandling() override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QLabel* addLabel(const char* name, const QString& text, QRect place, Qt::Alignment align);

    store::SettingsStore& m_store;
    QLineEdit* m_txtName = nullptr;
    QPushButton* m_cmdEnd = nullptr;
    QMenu* m_mnuForm = nullptr;
};

}  // namespace windows

// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include "windows/drag/facedrag.h"

namespace windows {

/**
 * The drag handle (imgDrag): a picture that reports the presses and releases on it. Hidden
 * during a drag, it stays in place without its picture, so the release of the press that
 * hid it still comes back to it.
 */
class DragHandle final : public QWidget {
    Q_OBJECT
  public:
    explicit DragHandle(QWidget* parent);

    void setShown(bool shown);
    bool isShown() const { return m_shown; }

  signals:
    void mouseDown();
    void mouseUp();
    /** The left button was held and moved past the drag distance since its press. */
    void dragRequested();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    bool m_shown = true;
    DragStart m_dragStart;
};

}  // namespace windows

// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QPushButton>

#include "windows/drag/facedrag.h"

namespace windows {

/**
 * A face button (cmdKao(k)) on the main window or the palette. It reports every mouse
 * button's press and release with its index and the button code of kao::KaoSlots (a release
 * also with where on the screen it happened), and swallows them, so no press on a face button
 * reaches the window behind it.
 */
class FaceButton final : public QPushButton {
    Q_OBJECT
  public:
    FaceButton(int index, QWidget* parent);

    int index() const { return m_index; }
    /** The button code for a Qt mouse button: 1 left, 2 right, 4 middle, 8 any other. */
    static int buttonCode(Qt::MouseButton button);

  signals:
    void mouseDown(int index, int button);
    void mouseUp(int index, int button, QPoint globalPos);
    /**
     * The left button was held and moved past the drag distance since its press. A drag run
     * from here takes the release, so whoever runs it also lifts the button (setDown).
     */
    void dragRequested(int index);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    int m_index;
    DragStart m_dragStart;
};

}  // namespace windows

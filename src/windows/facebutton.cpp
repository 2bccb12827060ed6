#include "facebutton.h"

#include <QMouseEvent>

#include "kao/kaoslots.h"

namespace windows {

FaceButton::FaceButton(int index, QWidget* parent) : QPushButton(parent), m_index(index) {
    setObjectName(QStringLiteral("cmdKao(%1)").arg(index));
    setFocusPolicy(Qt::TabFocus);
    // Face buttons stand out in the window background colour, not the button face.
    QPalette pal = palette();
    pal.setColor(QPalette::Button, pal.color(QPalette::Base));
    setPalette(pal);
}

int FaceButton::buttonCode(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return kao::KaoSlots::kLeft;
        case Qt::RightButton:
            return kao::KaoSlots::kRight;
        case Qt::MiddleButton:
            return kao::KaoSlots::kMiddle;
        default:
            return 8;
    }
}

void FaceButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) QPushButton::mousePressEvent(event);
    event->accept();
    m_dragStart.press(*event);
    emit mouseDown(m_index, buttonCode(event->button()));
}

void FaceButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) QPushButton::mouseReleaseEvent(event);
    event->accept();
    m_dragStart.release();
    emit mouseUp(m_index, buttonCode(event->button()));
}

void FaceButton::mouseMoveEvent(QMouseEvent* event) {
    QPushButton::mouseMoveEvent(event);
    if (m_dragStart.move(*event)) emit dragRequested(m_index);
}

}  // namespace windows

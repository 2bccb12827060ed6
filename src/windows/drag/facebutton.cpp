// SPDX-License-Identifier: MIT
#include "windows/drag/facebutton.h"

#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "kao/kaoslots.h"

namespace windows {

FaceButton::FaceButton(int index, QWidget* parent) : QPushButton(parent), m_index(index) {
    setObjectName(QStringLiteral("cmdKao(%1)").arg(index));
    // A face read out character by character says little, and an empty slot nothing at all:
    // a screen reader names the slot.
    setAccessibleName(QStringLiteral("顔文字ボタン %1").arg(index + 1));
    setFocusPolicy(Qt::TabFocus);
}

namespace {
// Face buttons stand out in the window background colour, not the button face. All of them
// paint with one palette: the style caches a button's panel by the palette's key, and a
// palette of each button's own would miss that cache for every button.
const QPalette& facePalette(const QPalette& inherited) {
    static QPalette shared;
    static qint64 source = -1;
    if (inherited.cacheKey() != source) {
        source = inherited.cacheKey();
        shared = inherited;
        // The active colour in every group, whichever state the first button painted in.
        shared.setColor(QPalette::Button, inherited.color(QPalette::Active, QPalette::Base));
    }
    return shared;
}
}  // namespace

void FaceButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QPalette::ColorGroup group = option.palette.currentColorGroup();
    option.palette = facePalette(option.palette);
    option.palette.setCurrentColorGroup(group);
    painter.drawControl(QStyle::CE_PushButton, option);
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
    emit mouseUp(m_index, buttonCode(event->button()), event->globalPosition().toPoint());
}

void FaceButton::mouseMoveEvent(QMouseEvent* event) {
    QPushButton::mouseMoveEvent(event);
    if (m_dragStart.move(*event)) emit dragRequested(m_index);
}

}  // namespace windows

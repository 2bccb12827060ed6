// SPDX-License-Identifier: MIT
#include "windows/drag/draghandle.h"

#include <QMouseEvent>
#include <QPainter>

#include "windows/drag/dragicon.h"

namespace windows {

DragHandle::DragHandle(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("imgDrag"));
    setAccessibleName(QStringLiteral("顔文字をドラッグして貼り付け"));
}

void DragHandle::setShown(bool shown) {
    if (m_shown == shown) return;
    m_shown = shown;
    update();
}

void DragHandle::paintEvent(QPaintEvent*) {
    if (!m_shown) return;
    QPainter p(this);
    const int side = qMin(width(), height());
    p.drawPixmap((width() - side) / 2, (height() - side) / 2, dragHandlePixmap(side));
}

void DragHandle::mousePressEvent(QMouseEvent* event) {
    event->accept();
    m_dragStart.press(*event);
    emit mouseDown();
}

void DragHandle::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    m_dragStart.release();
    emit mouseUp();
}

void DragHandle::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (m_dragStart.move(*event)) emit dragRequested();
}

}  // namespace windows

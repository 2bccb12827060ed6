// SPDX-License-Identifier: MIT
#include "windows/drag/dragicon.h"

#include <QPainter>
#include <QPainterPath>

namespace windows {

namespace {

// A speech-bubble-like card with a tiny face, and an arrow leaving it to the lower right:
// "take this face over there".
void drawFaceCard(QPainter& p, const QRectF& card) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(255, 250, 205));
    p.drawRoundedRect(card, card.width() * 0.18, card.height() * 0.18);
    const double w = card.width(), h = card.height();
    const QPointF c = card.center();
    p.setBrush(Qt::black);
    const double eye = qMax(1.0, w * 0.07);
    p.drawEllipse(QPointF(c.x() - w * 0.2, c.y() - h * 0.1), eye, eye);
    p.drawEllipse(QPointF(c.x() + w * 0.2, c.y() - h * 0.1), eye, eye);
    p.setBrush(Qt::NoBrush);
    QPainterPath mouth;
    mouth.moveTo(c.x() - w * 0.18, c.y() + h * 0.1);
    mouth.quadTo(c.x(), c.y() + h * 0.32, c.x() + w * 0.18, c.y() + h * 0.1);
    p.drawPath(mouth);
}

void drawArrow(QPainter& p, const QPointF& from, const QPointF& to, double head) {
    p.setPen(QPen(QColor(200, 30, 30), qMax(1.5, head * 0.35), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    p.setBrush(QColor(200, 30, 30));
    QPolygonF tip;
    tip << to << QPointF(to.x() - head, to.y() - head * 0.25)
        << QPointF(to.x() - head * 0.25, to.y() - head);
    p.drawPolygon(tip);
}

}  // namespace

QPixmap dragHandlePixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    drawFaceCard(p, QRectF(s * 0.06, s * 0.06, s * 0.62, s * 0.5));
    drawArrow(p, QPointF(s * 0.45, s * 0.6), QPointF(s * 0.92, s * 0.92), s * 0.28);
    return pixmap;
}

QCursor dragCursor() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The arrow's tip is the hot spot, so the face goes where the pointer points.
        QPolygonF arrow;
        arrow << QPointF(1, 1) << QPointF(1, 15) << QPointF(5, 11) << QPointF(8, 17)
              << QPointF(10, 16) << QPointF(7, 10) << QPointF(12, 10);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawPolygon(arrow);
        drawFaceCard(p, QRectF(12, 14, 18, 15));
    }
    return QCursor(pixmap, 1, 1);
}

}  // namespace windows

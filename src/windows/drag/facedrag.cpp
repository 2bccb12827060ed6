// SPDX-License-Identifier: MIT
#include "windows/drag/facedrag.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <utility>

#include "desktop/desktop.h"
#include "windows/drag/dragicon.h"
#include "windows/kit/fonts.h"

namespace windows {

namespace {

DragRunner& dragRunner() {
    static DragRunner runner;
    return runner;
}

Qt::DropAction runDrag(QDrag& drag, Qt::DropActions actions) {
    if (const DragRunner& runner = dragRunner()) return runner(drag, actions);
    return drag.exec(actions, Qt::CopyAction);
}

// A leave this close to the end of the drag came with the release.
constexpr qint64 kLeftAtReleaseMs = 50;

}  // namespace

QPixmap facePicture(const QString& face, qreal devicePixelRatio) {
    const QFont font = terminalFont(10);
    const QFontMetrics metrics(font);
    const QSize text(metrics.horizontalAdvance(face), metrics.height());
    const QSize size = text + QSize(12, 6);
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The pointer sits on the top-left corner (compositors may ignore the hot spot), so the
    // card is kept small and light enough to see the drop point beside it.
    const QRectF card(0.5, 0.5, size.width() - 1, size.height() - 1);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(255, 250, 205, 235));
    p.drawRoundedRect(card, 4, 4);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(card, Qt::AlignCenter, face);
    return pixmap;
}

void setDragRunner(DragRunner runner) {
    dragRunner() = std::move(runner);
}

void DragStart::press(const QMouseEvent& event) {
    if (event.button() == Qt::LeftButton)
        m_from = event.globalPosition().toPoint();
    else
        m_from.reset();
}

bool DragStart::move(const QMouseEvent& event) {
    if (!m_from || !(event.buttons() & Qt::LeftButton)) return false;
    if ((event.globalPosition().toPoint() - *m_from).manhattanLength() <
        QApplication::startDragDistance())
        return false;
    m_from.reset();
    return true;
}

FaceDrag::FaceDrag(desktop::Desktop& desktop, QObject* parent)
    : QObject(parent), m_desktop(desktop) {}

bool FaceDrag::holdsCopy() const {
    return m_desktop.pastesAtPointer() && m_desktop.faceCommit().isAvailable();
}

void FaceDrag::pressed(const QString& face, bool held) {
    m_face = face;
    m_settled = false;
    m_copyHeld = held && !face.isEmpty();
}

void FaceDrag::copyHeld() {
    if (std::exchange(m_copyHeld, false)) m_desktop.copyText(m_face);
}

bool FaceDrag::start(QWidget* source) {
    if (m_dragging || m_settled || m_face.isEmpty() || !source) return false;
    m_dragging = true;
    m_overOwnWindow = false;
    m_leftOwnWindow.invalidate();
    auto* drag = new QDrag(source);  // Qt deletes it once the drag is over
    drag->setMimeData(desktop::textMimeData(m_face));
    drag->setPixmap(facePicture(m_face, source->devicePixelRatioF()));
    drag->setHotSpot(QPoint(0, 0));
    const QPixmap pointer = dragCursor().pixmap();
    drag->setDragCursor(pointer, Qt::CopyAction);
    // Refused, the face may still be pasted there: the refusal pointer would say otherwise.
    drag->setDragCursor(pointer, Qt::IgnoreAction);
    qApp->installEventFilter(this);
    const Qt::DropAction result = runDrag(*drag, Qt::CopyAction);
    qApp->removeEventFilter(this);
    // A release over our window ends the drag there: on Wayland a refused target hears a
    // leave at the release, not a drop, so a leave at the very end counts as over our window.
    const bool overOwnWindow = m_overOwnWindow || (m_leftOwnWindow.isValid() &&
                                                   m_leftOwnWindow.elapsed() < kLeftAtReleaseMs);
    m_dragging = false;
    m_settled = true;
    // Only Copy is offered; a target answering anything but Ignore took the text.
    desktop::DeliveryRequest request;
    request.gesture =
        result != Qt::IgnoreAction ? desktop::Gesture::Dropped : desktop::Gesture::RefusedDrop;
    request.face = m_face;
    request.overOwnWindow = overOwnWindow;
    deliver(request);
    return true;
}

void FaceDrag::released() {
    if (std::exchange(m_settled, false)) return;
    desktop::DeliveryRequest request;
    request.gesture = desktop::Gesture::Released;
    request.face = m_face;
    deliver(request);
}

void FaceDrag::deliver(desktop::DeliveryRequest request) {
    request.onClipboard = !std::exchange(m_copyHeld, false);
    QPointer<FaceDrag> self(this);
    m_desktop.delivery().deliver(
        request, [self, face = request.face](const desktop::DeliveryAnswer& answer) {
            if (self) emit self->delivered(face, answer.outcome, answer.program);
        });
}

bool FaceDrag::eventFilter(QObject* watched, QEvent* event) {
    // Watching only while our own drag runs. Our own fields would take the face as typed
    // text; a release over one of our windows pastes nothing, drag or not.
    // Our windows hear the drag come and go (their widgets only where they take drops).
    if (watched->isWindowType()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
            event->type() == QEvent::Drop)
            m_overOwnWindow = true;
        if (event->type() == QEvent::DragLeave) {
            m_overOwnWindow = false;
            m_leftOwnWindow.start();
        }
    }
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (static_cast<QDropEvent*>(event)->source()) {
                event->ignore();
                return true;
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace windows

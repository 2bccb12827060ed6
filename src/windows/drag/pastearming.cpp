// SPDX-License-Identifier: MIT
#include "windows/drag/pastearming.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "desktop/desktop.h"
#include "desktop/facedelivery.h"
#include "desktop/paste/pastelog.h"
#include "windows/drag/facedrag.h"

namespace windows {

PasteArming::PasteArming(desktop::Desktop& desktop, ArmedPasteTiming timing, QObject* parent)
    : QObject(parent), m_desktop(desktop), m_machine(timing) {
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);  // a coarse one may fire before the deadline
    connect(&m_timer, &QTimer::timeout, this, &PasteArming::tick);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &PasteArming::stateChanged);
}

void PasteArming::arm(const QString& face) {
    qCDebug(desktop::lcPaste) << "armed paste: waiting for a click in another window";
    m_face = face;
    ++m_arms;
    m_machine.arm(m_clock.elapsed());
    qApp->installEventFilter(this);
    emit titleRequested(noticeTitle(PasteNotice::Armed, face));
    schedule();
}

void PasteArming::disarm() {
    m_machine.disarm();
    stopWatching();
}

void PasteArming::stopWatching() {
    m_timer.stop();
    qApp->removeEventFilter(this);
}

namespace {

// The pointer's buttons are left out: after a drag Qt may never hear of the release that
// ended it. Keys still held from our side would turn the chord into another one.
bool anyHeld() {
    return QGuiApplication::queryKeyboardModifiers() != Qt::NoModifier;
}

}  // namespace

void PasteArming::stateChanged(Qt::ApplicationState state) {
    if (!m_machine.isArmed()) return;
    if (state == Qt::ApplicationActive) {
        m_machine.activated();
        if (!m_machine.isArmed()) {
            stopWatching();
            emit titleRequested(noticeTitle(PasteNotice::Face, m_face));
        }
        return;
    }
    settle(m_machine.deactivated(m_clock.elapsed(), anyHeld()));
}

void PasteArming::tick() {
    settle(m_machine.tick(m_clock.elapsed(), anyHeld()));
}

void PasteArming::settle(ArmedStep step) {
    switch (step) {
        case ArmedStep::Nothing:
            schedule();
            return;
        case ArmedStep::Paste: {
            stopWatching();
            QPointer<PasteArming> self(this);
            desktop::DeliveryRequest request;
            request.gesture = desktop::Gesture::ArmedClick;
            request.face = m_face;
            m_desktop.delivery().deliver(request, [self, arms = m_arms, face = m_face](
                                                      const desktop::DeliveryAnswer& answer) {
                if (!self || self->m_arms != arms) return;  // armed anew meanwhile
                if (const auto notice = noticeFor(answer.outcome))
                    emit self->titleRequested(noticeTitle(*notice, face, answer.program));
            });
            return;
        }
        case ArmedStep::Expired:
            qCDebug(desktop::lcPaste) << "armed paste: no click elsewhere in time, or keys held "
                                         "too long after it: nothing pasted";
            stopWatching();
            emit titleRequested(noticeTitle(PasteNotice::Hint, m_face));
            return;
    }
}

void PasteArming::schedule() {
    const auto at = m_machine.nextTickAt();
    if (!at) return;
    m_timer.start(int(std::max<qint64>(0, *at - m_clock.elapsed())));
}

bool PasteArming::eventFilter(QObject* watched, QEvent* event) {
    // Installed only while armed. Esc anywhere in the program, or a click in one of its
    // windows, means the paste is not wanted there.
    const bool esc = event->type() == QEvent::KeyPress &&
                     static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    const bool click = event->type() == QEvent::MouseButtonPress && watched->isWidgetType();
    if ((esc || click) && m_machine.disarm()) {
        qCDebug(desktop::lcPaste) << "armed paste: cancelled by" << (esc ? "Esc" : "a click here");
        stopWatching();
        emit titleRequested(noticeTitle(PasteNotice::Face, m_face));
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace windows

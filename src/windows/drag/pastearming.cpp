// SPDX-License-Identifier: MIT
#include "windows/drag/pastearming.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "desktop/desktop.h"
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

bool PasteArming::arm(const QString& face) {
    m_desktop.faceCommit().probe();
    if (!m_desktop.sendsPasteKeys() && !m_desktop.faceCommit().isAvailable()) {
        qCDebug(desktop::lcPaste) << "armed paste: this desktop lets us type nowhere";
        return false;
    }
    qCDebug(desktop::lcPaste) << "armed paste: waiting for a click in another window";
    m_face = face;
    m_machine.arm(m_clock.elapsed());
    qApp->installEventFilter(this);
    emit titleRequested(noticeTitle(PasteNotice::Armed, face));
    schedule();
    return true;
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
            if (m_desktop.faceCommit().isAvailable()) {
                commitThroughInputMethod();
                return;
            }
            sendKeys();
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

void PasteArming::commitThroughInputMethod() {
    QPointer<PasteArming> self(this);
    m_desktop.faceCommit().commit(
        m_face, {}, [self, face = m_face](const desktop::CommitAnswer& answer) {
            if (!self || self->m_face != face) return;  // armed anew meanwhile
            if (answer.committed) {
                qCDebug(desktop::lcPaste)
                    << "armed paste: through the input method into" << answer.program;
                emit self->titleRequested(
                    noticeTitle(PasteNotice::InputMethod, face, answer.program));
                return;
            }
            qCDebug(desktop::lcPaste) << "armed paste: the input method did not take it ("
                                      << answer.reason << answer.program << ")";
            if (self->m_desktop.sendsPasteKeys()) {
                self->sendKeys();
            } else {
                emit self->titleRequested(noticeTitle(PasteNotice::Hint, face));
            }
        });
}

void PasteArming::sendKeys() {
    // Another program may have taken the clipboard since the copy, and the keys would then
    // paste its text; or the desktop never took our copy.
    switch (m_desktop.keepOnClipboards(m_face)) {
        case desktop::ClipboardHold::Held:
            break;
        case desktop::ClipboardHold::Refused:
            qCDebug(desktop::lcPaste)
                << "armed paste: the desktop refused the face on the clipboard "
                   "(cancelled at once, no other program took it): no keys sent";
            emit titleRequested(noticeTitle(PasteNotice::Refused, m_face));
            return;
        case desktop::ClipboardHold::Taken:
            qCDebug(desktop::lcPaste)
                << "armed paste: another program took the clipboard: no keys sent";
            emit titleRequested(noticeTitle(PasteNotice::Taken, m_face));
            return;
    }
    // The answer may come later, from a desktop that asked the user first.
    QPointer<PasteArming> self(this);
    m_desktop.sendPasteKeys([self, face = m_face](bool sent) {
        if (!self) return;
        qCDebug(desktop::lcPaste) << "armed paste:"
                                  << (sent ? "pasted" : "the keys could not be sent");
        emit self->titleRequested(
            noticeTitle(sent ? PasteNotice::Face : PasteNotice::Failed, face));
    });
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

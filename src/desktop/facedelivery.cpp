// SPDX-License-Identifier: MIT
#include "desktop/facedelivery.h"

#include <QPointer>
#include <QTimer>
#include <utility>

#include "desktop/paste/pastelog.h"

namespace desktop {

namespace {
// The gesture as the paste log names it.
const char* logName(Gesture gesture) {
    switch (gesture) {
        case Gesture::Dropped:
        case Gesture::RefusedDrop:
        case Gesture::Released:
            return "drag:";
        case Gesture::ArmedClick:
            return "armed paste:";
        case Gesture::Titled:
            return "into the window titled:";
        case Gesture::TypingTarget:
            return "pick:";
    }
    return "";
}
}  // namespace

bool FaceDelivery::stillRunning(const QPointer<FaceDelivery>& self, quint64 serial) {
    return self && self->m_running && self->m_serial == serial;
}

FaceDelivery::FaceDelivery(Desktop& desktop, QObject* parent)
    : QObject(parent), m_desktop(desktop) {}

// Whatever is under way answers no more: its callbacks check the serial through a QPointer.
FaceDelivery::~FaceDelivery() = default;

void FaceDelivery::deliver(const DeliveryRequest& request, Answered answered) {
    m_waiting.push_back({request, std::move(answered)});
    if (!m_running) next();
}

void FaceDelivery::whenIdle(std::function<void()> then) {
    if (!isBusy()) {
        then();
        return;
    }
    m_whenIdle.push_back(std::move(then));
}

TypingTarget FaceDelivery::noteTypingTarget() {
    // Known before the user picks, so the pick can go through the input method.
    m_desktop.faceCommit().probe();
    m_desktop.faceCommit().noteField();
    return m_desktop.typingTarget();
}

bool FaceDelivery::needsClipboardForPick() const {
    if (!m_desktop.faceCommit().isAvailable()) return true;
    // On X11 a copy made once the picker has let the focus go still holds. A Wayland desktop
    // takes a copy only from the window with the focus: unless the field is likely to take
    // the face, it goes on the clipboard now, for the usual ways after the input method. A
    // field of a kind not known yet is most often an ordinary one seen for the first time.
    if (m_desktop.pastesAtPointer()) return false;
    const FieldNoted noted = m_desktop.faceCommit().fieldNoted();
    return noted != FieldNoted::Takes && noted != FieldNoted::MayTake;
}

void FaceDelivery::next() {
    if (m_running) return;
    if (m_waiting.empty()) {
        for (auto& then : std::exchange(m_whenIdle, {})) then();
        return;
    }
    Pending pending = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_running = true;
    m_answered = std::move(pending.answered);
    m_gesture = pending.request.gesture;
    ++m_serial;
    run(pending.request);
}

void FaceDelivery::finish(const DeliveryAnswer& answer) {
    m_running = false;
    const Answered answered = std::exchange(m_answered, nullptr);
    // The next one starts from the event loop: the caller hears of this one first, and a
    // window it shows for the answer is drawn before the next paste begins.
    if (!m_waiting.empty() || !m_whenIdle.empty()) QTimer::singleShot(0, this, &FaceDelivery::next);
    emit delivered(m_gesture, answer);
    if (answered) answered(answer);
}

void FaceDelivery::run(const DeliveryRequest& request) {
    const QString& face = request.face;
    // Every way but the input method's leaves the face on the clipboard, as the press did.
    const bool copyFirst = !request.onClipboard;
    switch (request.gesture) {
        case Gesture::Dropped:
            qCDebug(lcPaste) << "drag: dropped";
            if (copyFirst) m_desktop.copyText(face);
            finish({DeliveryOutcome::Dropped, {}});
            return;
        case Gesture::RefusedDrop:
            if (m_desktop.pastesAtPointer()) {
                qCDebug(lcPaste) << "drag: the drop was refused, pasting at the pointer";
                atPointer(face, copyFirst);
                return;
            }
            if (copyFirst) m_desktop.copyText(face);
            if (request.overOwnWindow) {
                qCDebug(lcPaste) << "drag: the drop was refused over our own window and the "
                                    "window under the pointer cannot be reached: on the "
                                    "clipboard only";
                finish({DeliveryOutcome::OverOwnWindow, {}});
                return;
            }
            qCDebug(lcPaste) << "drag: the drop was refused and the window under the pointer "
                                "cannot be reached: on the clipboard only";
            m_desktop.faceCommit().probe();
            if (m_desktop.sendsPasteKeys() || m_desktop.faceCommit().isAvailable()) {
                finish({DeliveryOutcome::AwaitsClick, {}});
                return;
            }
            qCDebug(lcPaste) << "armed paste: this desktop lets us type nowhere";
            finish({DeliveryOutcome::ByHand, {}});
            return;
        case Gesture::Released:
            atPointer(face, copyFirst);
            return;
        case Gesture::ArmedClick:
            commitOr(face, [this, face] {
                if (m_desktop.sendsPasteKeys()) {
                    keysAfterClick(face);
                    return;
                }
                finish({DeliveryOutcome::ByHand, {}});
            });
            return;
        case Gesture::Titled: {
            const quint64 serial = m_serial;
            QPointer<FaceDelivery> self(this);
            const QString prefix = request.title;
            if (copyFirst) m_desktop.copyText(face);
            m_desktop.pasteIntoTitled(prefix, face, [self, serial](TitledPaste pasted) {
                if (!stillRunning(self, serial)) return;
                switch (pasted) {
                    case TitledPaste::Pasted:
                        self->finish({DeliveryOutcome::Pasted, {}});
                        return;
                    case TitledPaste::NotFound:
                        self->finish({DeliveryOutcome::NotFound, {}});
                        return;
                    case TitledPaste::NotDelivered:
                        self->finish({DeliveryOutcome::NotDelivered, {}});
                        return;
                    case TitledPaste::Unsupported:
                        self->finish({DeliveryOutcome::Unsupported, {}});
                        return;
                }
            });
            return;
        }
        case Gesture::TypingTarget: {
            const TypingTarget target = request.target;
            // A field the input method has already turned down is not waited for.
            if (m_desktop.faceCommit().isAvailable() &&
                m_desktop.faceCommit().fieldNoted() != FieldNoted::Refuses) {
                commitOr(face, [this, face, target, copyFirst] {
                    if (copyFirst) m_desktop.copyText(face);
                    intoTypingTarget(face, target);
                });
                return;
            }
            if (copyFirst) m_desktop.copyText(face);
            intoTypingTarget(face, target);
            return;
        }
    }
}

void FaceDelivery::commitOr(const QString& face, std::function<void()> otherwise) {
    if (face.isEmpty() || !m_desktop.faceCommit().isAvailable()) {
        otherwise();
        return;
    }
    const quint64 serial = m_serial;
    QPointer<FaceDelivery> self(this);
    m_desktop.faceCommit().commit(face, {}, [self, serial, otherwise](const CommitAnswer& answer) {
        if (!stillRunning(self, serial)) return;
        if (answer.committed) {
            qCDebug(lcPaste) << logName(self->m_gesture) << "through the input method into"
                             << answer.program;
            self->finish({DeliveryOutcome::Committed, answer.program});
            return;
        }
        qCDebug(lcPaste) << logName(self->m_gesture) << "the input method did not take it ("
                         << answer.reason << answer.program << ")";
        otherwise();
    });
}

void FaceDelivery::atPointer(const QString& face, bool copyFirst) {
    const quint64 serial = m_serial;
    QPointer<FaceDelivery> self(this);
    auto keys = [self, serial, face, copyFirst] {
        if (!stillRunning(self, serial)) return;
        if (copyFirst) self->m_desktop.copyText(face);
        self->m_desktop.pasteAtCursor(face, [self, serial](PointerPaste pasted) {
            if (!stillRunning(self, serial)) return;
            switch (pasted) {
                case PointerPaste::Pasted:
                    self->finish({DeliveryOutcome::Pasted, {}});
                    return;
                case PointerPaste::NoTarget:
                    self->finish({DeliveryOutcome::NoTarget, {}});
                    return;
                case PointerPaste::NotDelivered:
                    self->finish({DeliveryOutcome::NotDelivered, {}});
                    return;
            }
        });
    };
    // The input method writes the face into the field once its window has the focus; where
    // it does not, the paste keys go as ever.
    if (face.isEmpty() || !m_desktop.faceCommit().isAvailable()) {
        keys();
        return;
    }
    m_desktop.focusAtCursor([self, serial, face, keys](bool focused) {
        if (!stillRunning(self, serial)) return;
        if (!focused) {
            keys();
            return;
        }
        self->commitOr(face, keys);
    });
}

void FaceDelivery::keysAfterClick(const QString& face) {
    // Another program may have taken the clipboard since the copy, and the keys would then
    // paste its text; or the desktop never took our copy.
    switch (m_desktop.keepOnClipboards(face)) {
        case ClipboardHold::Held:
            break;
        case ClipboardHold::Refused:
            qCDebug(lcPaste) << "armed paste: the desktop refused the face on the clipboard "
                                "(cancelled at once, no other program took it): no keys sent";
            finish({DeliveryOutcome::ClipboardRefused, {}});
            return;
        case ClipboardHold::Taken:
            qCDebug(lcPaste) << "armed paste: another program took the clipboard: no keys sent";
            finish({DeliveryOutcome::ClipboardTaken, {}});
            return;
    }
    const quint64 serial = m_serial;
    QPointer<FaceDelivery> self(this);
    m_desktop.sendPasteKeys([self, serial](bool sent) {
        if (!stillRunning(self, serial)) return;
        qCDebug(lcPaste) << "armed paste:" << (sent ? "pasted" : "the keys could not be sent");
        self->finish({sent ? DeliveryOutcome::Pasted : DeliveryOutcome::NotDelivered, {}});
    });
}

void FaceDelivery::intoTypingTarget(const QString& face, const TypingTarget& target) {
    if (!target.reachable) {
        finish({DeliveryOutcome::ByHand, {}});
        return;
    }
    const quint64 serial = m_serial;
    QPointer<FaceDelivery> self(this);
    // From the event loop, once the window system has been told the picker is gone.
    QTimer::singleShot(0, this, [self, serial, face, target] {
        if (!stillRunning(self, serial)) return;
        self->m_desktop.pasteIntoTypingTarget(target, face, [self, serial](bool pasted) {
            if (!stillRunning(self, serial)) return;
            self->finish({pasted ? DeliveryOutcome::Pasted : DeliveryOutcome::ByHand, {}});
        });
    });
}

}  // namespace desktop

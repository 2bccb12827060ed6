// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>

#include "desktop/desktop.h"

namespace desktop {

/** How the user sent a face out of the program. */
enum class Gesture {
    /** Dragged and dropped on a window that took it. */
    Dropped,
    /** Dragged and released over a window that takes no drops. */
    RefusedDrop,
    /** Pressed and released without a drag: into the window under the pointer. */
    Released,
    /** The click on another window that a refused drop waited for. */
    ArmedClick,
    /** A click on the palette with a paste target set: into the window of that title. */
    Titled,
    /** Picked in the picker: into the window that had the focus before it. */
    TypingTarget,
};

/** What became of a face handed out. */
enum class DeliveryOutcome {
    /** The window under the pointer took the drop. */
    Dropped,
    /** The paste keys went to the window. */
    Pasted,
    /** The input method wrote it into the field; the clipboard is untouched. */
    Committed,
    /** Refused where the keys can go only to the focused window: the next click elsewhere
        pastes (the caller waits for it and hands it over as ArmedClick). */
    AwaitsClick,
    /** Nothing could reach the window: the face is on the clipboard, to paste by hand. */
    ByHand,
    /** Released over one of our own windows: nothing pasted. */
    OverOwnWindow,
    /** Nothing under the pointer to paste into (the bare desktop, one of our windows). */
    NoTarget,
    /** The window was there, but the keys did not go (no focus, a modifier held). */
    NotDelivered,
    /** No window but ours has that title. */
    NotFound,
    /** This desktop does not let the program find windows by title. */
    Unsupported,
    /** The desktop refused the face on the clipboard: no keys sent. */
    ClipboardRefused,
    /** Another program took the clipboard before the keys: none sent. */
    ClipboardTaken,
};

/** The outcome of one delivery and, for Committed, the program that took the face. */
struct DeliveryAnswer {
    DeliveryOutcome outcome = DeliveryOutcome::NotDelivered;
    QString program;
};

/** One face to deliver and the gesture that sent it. */
struct DeliveryRequest {
    Gesture gesture = Gesture::Released;
    QString face;
    /** RefusedDrop: released over one of our own windows. */
    bool overOwnWindow = false;
    /** Titled: the beginning of the window's title. */
    QString title;
    /** TypingTarget: the window noted before the picker took the focus. */
    TypingTarget target;
    /** False: the press left the user's clipboard alone, and the face goes there before any
        way but the input method's (Dropped, RefusedDrop, Released, Titled, TypingTarget). */
    bool onClipboard = true;
};

/**
 * The one way a face leaves the program after a gesture: it chooses the route (the input
 * method first where it is there, a drop, the paste keys, the clipboard for a paste by hand)
 * and answers once with what happened. Requests run one at a time, in order: one made while
 * another is under way waits for it, so two pastes never interleave. Nothing here waits on
 * the GUI thread; every wait is the desktop's timer-driven step.
 */
class FaceDelivery final : public QObject {
    Q_OBJECT
  public:
    using Answered = std::function<void(const DeliveryAnswer&)>;

    explicit FaceDelivery(Desktop& desktop, QObject* parent = nullptr);
    ~FaceDelivery() override;

    /**
     * Delivers the face and calls answered once, with the outcome; at once when the route
     * needs no wait (maybe before this returns), else from the event loop.
     */
    void deliver(const DeliveryRequest& request, Answered answered);
    /** Whether a delivery is under way or waiting. */
    bool isBusy() const { return m_running || !m_waiting.empty(); }
    /**
     * Runs then once every delivery asked for so far has ended: now when idle. Something that
     * moves the focus (a window shown for a shortcut) waits so, instead of taking the keys of
     * a paste under way.
     */
    void whenIdle(std::function<void()> then);

    /**
     * The window the user is typing in, noted before one of ours takes the focus, and a look
     * in the background for the input method; for a later TypingTarget delivery.
     */
    TypingTarget noteTypingTarget();
    /** Whether a TypingTarget delivery needs the face on the clipboard: not where the input
        method will take it. */
    bool needsClipboardForPick() const;

  signals:
    /** Each delivery's outcome, as it ends, just before its caller hears: for whoever follows
        every face sent out, not only the ones it sent. */
    void delivered(desktop::Gesture gesture, const desktop::DeliveryAnswer& answer);

  private:
    struct Pending {
        DeliveryRequest request;
        Answered answered;
    };
    void next();
    void run(const DeliveryRequest& request);
    void finish(const DeliveryAnswer& answer);
    /** copyFirst: the face goes on the clipboard before the keys. */
    void atPointer(const QString& face, bool copyFirst);
    void keysAfterClick(const QString& face);
    void intoTypingTarget(const QString& face, const TypingTarget& target);
    /** Whether the delivery an answer belongs to is still the one under way. */
    static bool stillRunning(const QPointer<FaceDelivery>& self, quint64 serial);
    /** Through the input method, else otherwise(). */
    void commitOr(const QString& face, std::function<void()> otherwise);

    Desktop& m_desktop;
    std::deque<Pending> m_waiting;
    std::deque<std::function<void()>> m_whenIdle;
    bool m_running = false;
    Gesture m_gesture = Gesture::Released;
    Answered m_answered;
    // Bumped by every delivery, so an answer that comes after its delivery ended is dropped.
    quint64 m_serial = 0;
};

}  // namespace desktop

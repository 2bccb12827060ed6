// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

namespace windows {

/** Bounds of an armed paste, in milliseconds. */
struct ArmedPasteTiming {
    /** How long the next click elsewhere still pastes. */
    int armedMs = 5000;
    /**
     * Pause before the keys, so the click's own release reaches the target first: counted
     * from the release of whatever was seen held, else from the moment the click took the
     * focus from us. A Wayland client cannot see the button of a click on another window,
     * so this is long enough for an ordinary click to be let go; keys that still come while
     * a button is held paste once all the same in Qt and GTK fields.
     */
    int settleMs = 200;
    /** Longest wait for the user to let go of keys and buttons: a paste chord sent while
        Ctrl or Alt is held would be another chord. Still held past it, the paste is given
        up. */
    int heldLimitMs = 2000;
    /** Pause between two looks at the keys and buttons. */
    int pollMs = 10;
};

/** What the owner of an armed paste does next. */
enum class ArmedStep {
    Nothing,
    /** Send the paste keys now, once. */
    Paste,
    /** The arming ran out without a paste (timeout, or keys held too long). */
    Expired,
};

/**
 * The paste that waits for the user's next click: a refused drop on Wayland leaves the face
 * on the clipboard and the keys can only go to the focused window, so the program waits
 * until the user has clicked the target (the application becomes inactive) and then pastes.
 * Pure logic: the owner feeds it events with the time in milliseconds and asks when to look
 * again. At most one Paste per arm().
 */
class ArmedPaste final {
  public:
    explicit ArmedPaste(ArmedPasteTiming timing = {}) : m_timing(timing) {}

    /** New bounds, from the next arm() on. */
    void setTiming(ArmedPasteTiming timing) { m_timing = timing; }
    /** Arms anew from now, whatever the state. */
    void arm(std::int64_t nowMs);
    /** Armed, or waiting to paste after the click. */
    bool isArmed() const { return m_state != State::Idle; }
    /** Esc, a click in our windows, a new copy, a failure: no paste. True if it was armed. */
    bool disarm();
    /** The application became inactive: the user clicked another window. */
    ArmedStep deactivated(std::int64_t nowMs, bool anyHeld);
    /** The application became active again before the paste went: the click was ours. */
    void activated();
    /** A timer fired, or the owner looks in on its own. */
    ArmedStep tick(std::int64_t nowMs, bool anyHeld);
    /** When tick() is next due, or nothing when idle. */
    std::optional<std::int64_t> nextTickAt() const;

  private:
    enum class State { Idle, Armed, Clicked };

    ArmedPasteTiming m_timing;
    State m_state = State::Idle;
    std::int64_t m_armedUntil = 0;
    std::int64_t m_clickedAt = 0;
    // The settle runs from here: the click, or the release of what was held after it.
    std::int64_t m_settleFrom = 0;
    bool m_held = false;  // something was held at the last look
    std::int64_t m_lastTick = 0;
};

}  // namespace windows

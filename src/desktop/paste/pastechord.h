// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <vector>

namespace desktop {

/** One key of a chord, as each way of typing it names it. */
struct ChordKey {
    /** The keysym, which X11 maps to a keycode of the server's keymap. */
    unsigned long keysym = 0;
    /** The evdev code, the same place on every layout: what the RemoteDesktop portal takes. */
    unsigned evdev = 0;

    bool operator==(const ChordKey&) const = default;
};

/** A chord: modifiers held around one key. */
struct KeyChord {
    std::vector<ChordKey> modifiers;
    ChordKey key;
};

/** Shift+Insert: it pastes in Qt, GTK and terminals alike, where Ctrl+V does not. */
KeyChord pasteChord();

/** How long the chord's key is held: some text fields miss a key pressed and released within
    the same millisecond. */
constexpr int kPasteKeyHoldMs = 8;

/** One fake key event and the pause after it. */
struct KeyStep {
    ChordKey key;
    bool press = false;
    int pauseMs = 0;

    bool operator==(const KeyStep&) const = default;
};

/** The events of a chord: modifiers pressed in order, the key pressed and held for holdMs and
    released, the modifiers released in reverse order. */
std::vector<KeyStep> chordSteps(const KeyChord& chord, int holdMs = kPasteKeyHoldMs);

/**
 * The releases still owed when a chord stops after steps[0..done): every key pressed in those
 * steps and not released there, last pressed first. Sending them leaves no key down, whatever
 * became of the press itself.
 */
std::vector<KeyStep> releasesOwed(const std::vector<KeyStep>& steps, std::size_t done);

}  // namespace desktop

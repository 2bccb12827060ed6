// SPDX-License-Identifier: MIT
#include "desktop/paste/pastechord.h"

#include <algorithm>

namespace desktop {

// Builds the paste chord and lays a chord out as a flat list of press and release events. A sender
// that stops partway can hand back that list with the number of steps done and learn which keys it
// must still release.
KeyChord pasteChord() {
    // Keysyms from X11/keysymdef.h, evdev codes from linux/input-event-codes.h; spelled out
    // so this file needs neither.
    constexpr ChordKey kShiftL{0xffe1, 42};
    constexpr ChordKey kInsert{0xff63, 110};
    return KeyChord{{kShiftL}, kInsert};
}

std::vector<KeyStep> chordSteps(const KeyChord& chord, int holdMs) {
    std::vector<KeyStep> steps;
    for (const ChordKey& modifier : chord.modifiers) steps.push_back({modifier, true, 0});
    steps.push_back({chord.key, true, holdMs});
    steps.push_back({chord.key, false, 0});
    for (auto it = chord.modifiers.rbegin(); it != chord.modifiers.rend(); ++it) {
        steps.push_back({*it, false, 0});
    }
    return steps;
}

std::vector<KeyStep> releasesOwed(const std::vector<KeyStep>& steps, std::size_t done) {
    std::vector<ChordKey> down;
    // A count beyond the end is cut to the list's size, so it means that every step was done.
    for (std::size_t i = 0; i < std::min(done, steps.size()); ++i) {
        const ChordKey& key = steps[i].key;
        if (steps[i].press) {
            // A key pressed twice is noted once and so owes a single release.
            if (std::find(down.begin(), down.end(), key) == down.end()) down.push_back(key);
        } else {
            down.erase(std::remove(down.begin(), down.end(), key), down.end());
        }
    }
    std::vector<KeyStep> owed;
    // Shift+Insert stopped after two steps owes Insert, then Shift; after three only Shift; after
    // four nothing.
    for (auto it = down.rbegin(); it != down.rend(); ++it) owed.push_back({*it, false, 0});
    return owed;
}

}  // namespace desktop

// SPDX-License-Identifier: MIT
#include "desktop/paste/pasteplan.h"

#include <algorithm>

namespace desktop {

namespace {
// Decides the steps of a paste from plain values: the caller passes in window chains, key states
// and elapsed times and gets back a target or the next step. Nothing is remembered between calls,
// so the caller keeps track of what it already did, such as forcing the focus. The waiting steps
// test for success before their time limit, so a condition met at the last look still pastes.
bool contains(const std::vector<WindowId>& ids, WindowId id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}
}  // namespace

std::optional<PasteTarget> choosePasteTarget(const std::vector<WindowNode>& chain,
                                             const std::vector<WindowId>& ownWindows) {
    if (chain.size() < 2) return std::nullopt;  // nothing above the root there
    for (const WindowNode& node : chain) {
        if (contains(ownWindows, node.id)) return std::nullopt;
    }
    const WindowId deepest = chain.back().id;
    // The root at the front is left out: for root, A, B the loop looks at B, then A.
    for (auto it = chain.rbegin(); it != chain.rend() - 1; ++it) {
        if (it->hasWmState) return PasteTarget{it->id, deepest, true};
    }
    return PasteTarget{chain[1].id, deepest, false};
}

bool focusIsOn(const std::vector<WindowId>& focusChain, bool pointerRoot, WindowId client) {
    return pointerRoot || contains(focusChain, client);
}

FocusStep focusStep(bool focused, bool managed, bool forced, bool acceptsForce, int elapsedMs,
                    const PasteTiming& timing) {
    if (focused) return FocusStep::Paste;
    if (elapsedMs >= timing.focusLimitMs) return FocusStep::GiveUp;
    // With the default timing a managed window is forced from 60 ms on, an unmanaged one from 0
    // ms; forced keeps it to one attempt.
    if (!forced && acceptsForce && (!managed || elapsedMs >= timing.forceFocusAfterMs)) {
        return FocusStep::ForceFocus;
    }
    return FocusStep::Wait;
}

ModifierStep modifierStep(bool anyModifierDown, int elapsedMs, const PasteTiming& timing) {
    if (!anyModifierDown) return ModifierStep::Paste;
    return elapsedMs >= timing.modifierLimitMs ? ModifierStep::GiveUp : ModifierStep::Wait;
}

SelectionStep selectionStep(bool held, int heldForMs, std::optional<int> sinceRetakeMs,
                            int elapsedMs, const PasteTiming& timing) {
    const bool retaken = sinceRetakeMs.has_value();
    // Retaken selections held for 30 of the default 40 ms fall through to Wait, or to GiveUp once
    // the limit is reached.
    if (held && (!retaken || heldForMs >= timing.selectionSettleMs)) return SelectionStep::Paste;
    if (elapsedMs >= timing.selectionLimitMs) return SelectionStep::GiveUp;
    if (held) return SelectionStep::Wait;
    if (!retaken || *sinceRetakeMs >= timing.selectionRetryMs) return SelectionStep::Retake;
    return SelectionStep::Wait;
}

bool ownedByClient(WindowId window, unsigned long base, unsigned long mask) {
    // With base 0x400000 and mask 0x1fffff, window 0x400007 reduces to 0x400000 and matches, while
    // 0x600007 does not.
    return window != 0 && (window & ~mask) == (base & ~mask);
}

bool anyKeyDown(const std::array<char, 32>& keymap, const std::vector<unsigned char>& keycodes) {
    return std::any_of(keycodes.begin(), keycodes.end(), [&](unsigned char code) {
        // Keycode 50 is bit 2 of byte 6.
        return code != 0 && (static_cast<unsigned char>(keymap[code / 8]) >> (code % 8)) & 1;
    });
}

}  // namespace desktop

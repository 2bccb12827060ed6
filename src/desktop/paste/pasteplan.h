// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "desktop/paste/pastechord.h"

namespace desktop {

/** An X window id, kept free of Xlib so the decisions below build and test anywhere. */
using WindowId = unsigned long;

/** Bounds of a paste at the pointer, in milliseconds. */
struct PasteTiming {
    /** Time the window manager gets to activate the target its own way (raise, switch desktop)
        before the focus is set directly. */
    int forceFocusAfterMs = 60;
    /** Longest wait for the target to take the focus; a target that never does costs this. */
    int focusLimitMs = 300;
    /** Longest wait for the user to let go of Ctrl, Alt and the like, which would turn the
        paste chord into another one. */
    int modifierLimitMs = 300;
    /** How long the paste key is held. */
    int keyHoldMs = kPasteKeyHoldMs;
    /** Pause between two looks at the focus or the keyboard. */
    int pollMs = 2;
    /** Longest wait to have the selections back with the face after another program took
        them; past it nothing is typed, since the keys would paste that program's text. */
    int selectionLimitMs = 300;
    /** How long selections taken back must stay ours before the keys go: a program that
        fights over them takes them again within milliseconds. */
    int selectionSettleMs = 40;
    /** Pause between two attempts to take them back. */
    int selectionRetryMs = 10;
};

/** How a paste at the pointer ended. */
enum class PasteOutcome {
    Pasted,
    NoTarget,
    NoFocus,
    ModifierHeld,
    NoKeys,
    /** The selections could not be had back with the face: nothing was typed. */
    SelectionLost,
};

/** One window on the way from the root down to the deepest window under the pointer. */
struct WindowNode {
    WindowId id = 0;
    /** The window carries WM_STATE: it is a top-level client the window manager manages. */
    bool hasWmState = false;
};

/** Where a paste goes: the client to activate and the window under the pointer. */
struct PasteTarget {
    WindowId client = 0;
    WindowId deepest = 0;
    /** False when no window manager manages it: the focus is then set directly. */
    bool managed = false;
    /** Chosen by the pointer, so PointerRoot focus already sends the keys there; a window
        chosen by its title has to hold the focus itself. */
    bool underPointer = true;

    bool operator==(const PasteTarget&) const = default;
};

/**
 * Chooses the paste target from the chain root, ..., deepest window under the pointer: the
 * nearest window at or above the deepest one that carries WM_STATE, or, where none does (no
 * window manager), the root's child. Nothing when the pointer is over the bare root or over
 * one of ownWindows: pasting into this program's own windows would only change the face.
 */
std::optional<PasteTarget> choosePasteTarget(const std::vector<WindowNode>& chain,
                                             const std::vector<WindowId>& ownWindows);

/**
 * Whether the keyboard focus is on the target: focusChain runs from the focus window up to
 * the root; the focus may be on the client or any window inside it. Under PointerRoot focus
 * the keys go to the window under the pointer, which is the target.
 */
bool focusIsOn(const std::vector<WindowId>& focusChain, bool pointerRoot, WindowId client);

/** What to do next while waiting for the focus. */
enum class FocusStep { Paste, Wait, ForceFocus, GiveUp };

/**
 * The focus wait: paste once focused; after forceFocusAfterMs (at once when unmanaged) set
 * the focus directly, unless the window's input hint is false (it then takes the focus itself
 * when the window manager offers it, or never);
 * give up after focusLimitMs, since the keys would land in whatever window has the focus.
 */
FocusStep focusStep(bool focused, bool managed, bool forced, bool acceptsForce, int elapsedMs,
                    const PasteTiming& timing);

/** What to do next while waiting for the modifiers to be released. */
enum class ModifierStep { Paste, Wait, GiveUp };

/** Pastes when no modifier is down; gives up after modifierLimitMs rather than send another
    chord. */
ModifierStep modifierStep(bool anyModifierDown, int elapsedMs, const PasteTiming& timing);

/** What to do next while making sure the selections hold the face. */
enum class SelectionStep { Paste, Retake, Wait, GiveUp };

/**
 * Pastes when the selections hold the face, at once when they always did, after
 * selectionSettleMs of holding when they had to be taken back (sinceRetakeMs is nothing
 * until then); takes them back every selectionRetryMs while another program has them; gives
 * up after selectionLimitMs.
 */
SelectionStep selectionStep(bool held, int heldForMs, std::optional<int> sinceRetakeMs,
                            int elapsedMs, const PasteTiming& timing);

/**
 * Whether the window belongs to the client whose resource ids start at base: the server
 * hands every client a range of ids, base plus bits within mask.
 */
bool ownedByClient(WindowId window, unsigned long base, unsigned long mask);

/** True when one of the keycodes is down in an XQueryKeymap bit vector; keycode 0 means an
    empty slot of the modifier map. */
bool anyKeyDown(const std::array<char, 32>& keymap, const std::vector<unsigned char>& keycodes);

}  // namespace desktop

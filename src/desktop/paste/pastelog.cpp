// SPDX-License-Identifier: MIT
#include "desktop/paste/pastelog.h"

namespace desktop {

// Debug messages are for whoever asks; warnings and worse still show.
Q_LOGGING_CATEGORY(lcPaste, "picoran.paste", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPortal, "picoran.portal", QtInfoMsg)
Q_LOGGING_CATEGORY(lcShortcut, "picoran.shortcut", QtInfoMsg)

const char* describe(PasteOutcome outcome) {
    // Every case returns and there is no default, so a compiler that checks enum switches can
    // point out an outcome added without words here. The texts are string literals: they stay
    // valid for the whole run and the caller frees nothing.
    switch (outcome) {
        case PasteOutcome::Pasted:
            return "pasted";
        case PasteOutcome::NoTarget:
            return "no window to paste into (the desktop, one of ours, or no title matched)";
        case PasteOutcome::NoFocus:
            return "the window did not take the focus in time: no keys sent";
        case PasteOutcome::ModifierHeld:
            return "a modifier key was held too long: no keys sent";
        case PasteOutcome::NoKeys:
            return "the keymap has no Shift or Insert: no keys sent";
        case PasteOutcome::SelectionLost:
            return "another program holds the clipboard and the face could not be had back: "
                   "no keys sent";
    }
    // Reached only by a value that matches no enumerator, such as one cast from an integer.
    return "unknown";
}

}  // namespace desktop

// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace windows {

/** Where the release of a palette face button sends the face. */
enum class ReleasePaste {
    /** Into the window under the pointer, as a drag does; nothing over our own windows. */
    AtPointer,
    /** Into the user's editor, the window named by the title prefix. */
    IntoTitled,
};

/**
 * The release of a palette face button. Pressed and released over the palette itself is a
 * click: with a title prefix set and the face copied by the press, the face goes into the
 * window named by the prefix. A release over another window is a drag, and a press that
 * copied nothing (right or middle button, an empty slot) has nothing of its own to send: both
 * paste at the pointer as they always have.
 */
ReleasePaste releasePaste(bool copied, bool overPalette, const QString& editer);

}  // namespace windows

// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace store {

/**
 * The text without C0 control characters (U+0000 to U+001F) and DEL, the rest kept in order.
 * Faces are pasted into terminals: an escape sequence or a carriage return read from a file
 * or a hand-edited store must never reach one.
 */
QString withoutControlChars(const QString& text);

}  // namespace store

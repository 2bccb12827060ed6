// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace store {

/**
 * The text without the characters that never belong in a face (kao::isControlChar: control
 * characters, line and paragraph separators), the rest kept in order. Faces are pasted into
 * terminals: an escape sequence or a carriage return read from a file or a hand-edited store
 * must never reach one. The part boxes refuse them, so what is stored loads unchanged.
 */
QString withoutControlChars(const QString& text);

}  // namespace store

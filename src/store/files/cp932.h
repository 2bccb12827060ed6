// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Code page 932 (Shift-JIS as Windows writes it, Microsoft's table).
namespace store::cp932 {

/**
 * The in-memory stand-in for the character whose ANSI code is 255: byte 0xFF has no
 * character in code page 932, so a noncharacter (set aside by Unicode for a program's
 * internal use, never typed, never displayed) stands for it. encode() writes it as 0xFF,
 * decode() reads 0xFF as it. Face files use it in place of a double quote.
 */
inline constexpr char16_t kAnsi255 = u'\uFDD0';

/**
 * Text to code page 932. A character with no form is written as "?" (0x3F), as Windows
 * does; `unencodable` (when given) receives how many there were.
 */
QByteArray encode(const QString& text, int* unencodable = nullptr);

/** Code page 932 to text. Invalid sequences become U+FFFD; never fails. */
QString decode(QByteArrayView bytes);

}  // namespace store::cp932

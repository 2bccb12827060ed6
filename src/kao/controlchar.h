// SPDX-License-Identifier: MIT
#pragma once

// Free of Qt on purpose: our fcitx5 addon, which links no Qt, refuses what it commits by the
// same rule as the program's own boxes.
namespace kao {

/**
 * Whether the code point c never belongs in a face: a control character (C0, DEL, C1: tab,
 * line feed, carriage return, escape ...) or a line or paragraph separator. Faces are pasted
 * into terminals and written one a line; such a character would act there, not show. Spaces
 * of every width are text.
 */
constexpr bool isControlChar(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

}  // namespace kao

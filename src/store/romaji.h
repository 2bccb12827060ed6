// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Readings as an input method takes them: hiragana, and the letters that type them.
namespace store::romaji {

/**
 * The reading in hiragana: width folded (NFKC), katakana turned into hiragana, the long
 * vowel mark and everything else kept.
 */
QString toHiragana(const QString& reading);

/** Whether the reading, once in hiragana, holds only kana and the long vowel mark. */
bool isKanaReading(const QString& reading);

/**
 * The letters a Japanese input method user types for the reading (わらい: "warai", しゃ:
 * "sha", っ doubles the next consonant, ん before a vowel or y: "nn", ー: "-"). A reading
 * of ASCII letters comes back in lower case. Empty when the reading holds anything else
 * (a digit, a space, a kanji): such a key could not be typed as it stands.
 */
QString fromKana(const QString& reading);

}  // namespace store::romaji

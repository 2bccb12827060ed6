// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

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

/**
 * The keys a user would type to find the reading: first with each small kana that stands
 * alone spelled as people write it (ほっ: "hotsu", はぁ: "haa", ぁ: "a"), then, when it
 * differs, as an input method spells it ("hoxtu", "haxa"). Empty when fromKana() is.
 */
QStringList typedKeys(const QString& reading);

}  // namespace store::romaji

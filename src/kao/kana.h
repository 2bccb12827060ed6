// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kao {

/**
 * The one fold of texts, for searching and for readings: NFKC (full-width letters and
 * half-width katakana become their ordinary forms), lower case, katakana (with ヽ ヾ) as
 * hiragana.
 */
QString foldForSearch(QStringView text);

/** What romaji typed so far turns into: the kana, and the letters still waiting for more. */
struct RomajiKana {
    QString kana;
    /** Trailing letters that begin a syllable but do not finish one yet ("k", "ky", "n"). */
    QString pending;
};

/**
 * Converts romaji to hiragana as a Japanese input method does while typing: shi/si,
 * tsu/tu, chi/ti, nn and n' for ん (and n before another consonant), x or l before small
 * kana, a doubled consonant for っ, "-" for ー. Kana and other characters pass unchanged;
 * letters that start no syllable stay as they are. The text should be folded first.
 */
RomajiKana romajiToKana(QStringView text);

/**
 * The kana that letters still pending may go on to become: every syllable whose romaji
 * begins with them (for "ky": きゃ, きゅ, きょ, …; "n" includes ん). Empty for no letters.
 */
QStringList pendingKana(QStringView pending);

/**
 * Every way the romaji may have been meant, the input method's own reading first: "nn"
 * before a vowel is also ん and the next syllable (konnichiwa), "mm" is also ん before m
 * (anmitsu typed ammitsu). Each reading converted as romajiToKana() does.
 */
QList<RomajiKana> romajiReadings(QStringView text);

/**
 * The form kana are matched in, forgiving the spellings people type: small kana as their
 * large forms, を as お, ～ and 〜 as ー, an iteration mark as the kana it repeats, and a vowel
 * that lengthens the kana before it as ー (おはよう, おはよお and おはよー all become おはよー).
 * Each character depends only on itself and the ones before, so a prefix of a text folds to a
 * prefix of the text's fold.
 */
QString looseKana(QStringView kana);

/**
 * A reading as it is stored: folded, romaji turned into kana, pending letters kept as
 * typed, spaces at either end removed.
 */
QString readingForm(QStringView text);

/**
 * The reading as an input method's dictionary files it, the kana a user types: folded, and
 * each iteration mark (ゝ ゞ, ヽ ヾ) spelled as the kana it repeats (こゝろ: こころ, すゞ: すず).
 * Empty unless it then holds only hiragana and the long vowel mark.
 */
QString dictionaryReading(QStringView reading);

/**
 * The letters a Japanese input method user types for the reading (わらい: "warai", しゃ:
 * "sha", っ doubles the next consonant, ん before a vowel or y: "nn", ー: "-"). A reading
 * of ASCII letters comes back in lower case. Empty when dictionaryReading() is and the
 * reading is not letters (a digit, a space, a kanji): such a key could not be typed.
 */
QString kanaToRomaji(QStringView reading);

/**
 * The keys a user would type to find the reading: first with each small kana that stands
 * alone spelled as people write it (ほっ: "hotsu", はぁ: "haa", ぁ: "a"), then, when it
 * differs, as an input method spells it ("hoxtu", "haxa"). Empty when kanaToRomaji() is.
 */
QStringList typedKeys(QStringView reading);

}  // namespace kao

// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kao {

/**
 * The form in which texts are compared when searching: NFKC (full-width letters and
 * half-width katakana become their ordinary forms), lower case, katakana as hiragana.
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
 * large forms, を as お, ～ and 〜 as ー, and a vowel that lengthens the kana before it as ー
 * (おはよう, おはよお and おはよー all become おはよー). Each character depends only on itself
 * and the one before, so a prefix of a text folds to a prefix of the text's fold.
 */
QString looseKana(QStringView kana);

/**
 * A reading as it is stored: folded, romaji turned into kana, pending letters kept as
 * typed, spaces at either end removed.
 */
QString readingForm(QStringView text);

}  // namespace kao

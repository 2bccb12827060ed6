// SPDX-License-Identifier: MIT
#include "store/ime/romaji.h"

#include <QStringList>
#include <algorithm>
#include <iterator>

namespace store::romaji {

namespace {

constexpr char16_t kHiraganaFirst = u'ぁ';
constexpr char16_t kHiraganaLast = u'ゖ';
constexpr char16_t kKatakanaFirst = u'ァ';
constexpr char16_t kKatakanaLast = u'ヶ';
constexpr char16_t kLongVowel = u'ー';

// Romaji of every hiragana from ぁ (U+3041) to ゖ (U+3096), in code order.
constexpr const char* kSyllables[] = {
    "xa", "a",   "xi", "i",   "xu", "u",   "xe",  "e",  "xo",  "o",   "ka", "ga", "ki",
    "gi", "ku",  "gu", "ke",  "ge", "ko",  "go",  "sa", "za",  "shi", "ji", "su", "zu",
    "se", "ze",  "so", "zo",  "ta", "da",  "chi", "di", "xtu", "tsu", "du", "te", "de",
    "to", "do",  "na", "ni",  "nu", "ne",  "no",  "ha", "ba",  "pa",  "hi", "bi", "pi",
    "fu", "bu",  "pu", "he",  "be", "pe",  "ho",  "bo", "po",  "ma",  "mi", "mu", "me",
    "mo", "xya", "ya", "xyu", "yu", "xyo", "yo",  "ra", "ri",  "ru",  "re", "ro", "xwa",
    "wa", "wi",  "we", "wo",  "n",  "vu",  "xka", "xke"};
static_assert(std::size(kSyllables) == kHiraganaLast - kHiraganaFirst + 1);

QString syllable(char16_t c) {
    return QString::fromLatin1(kSyllables[c - kHiraganaFirst]);
}

bool isSmallY(char16_t c) {
    return c == u'ゃ' || c == u'ゅ' || c == u'ょ';
}

bool isSmallVowel(char16_t c) {
    return c == u'ぁ' || c == u'ぃ' || c == u'ぅ' || c == u'ぇ' || c == u'ぉ';
}

// A syllable followed by a small ゃゅょ or ぁぃぅぇぉ, as one typed unit (きゃ: "kya",
// しゃ: "sha", ふぁ: "fa"); empty when the pair has no short spelling.
QString digraph(char16_t first, char16_t small) {
    const QString base = syllable(first);
    const QChar vowel = syllable(small).back();
    if (isSmallY(small)) {
        if (!base.endsWith(QLatin1Char('i')) || base == QLatin1String("i") ||
            base == QLatin1String("xi"))
            return {};
        // しゃ, ちゃ, じゃ drop the i; the others keep the consonant and add y.
        if (base == QLatin1String("shi") || base == QLatin1String("chi"))
            return base.left(2) + vowel;
        if (base == QLatin1String("ji")) return QStringLiteral("j") + vowel;
        return base.chopped(1) + QLatin1Char('y') + vowel;
    }
    if (first == u'ふ') return QStringLiteral("f") + vowel;
    if (first == u'ゔ') return QStringLiteral("v") + vowel;
    if (first == u'し' && small == u'ぇ') return QStringLiteral("she");
    if (first == u'じ' && small == u'ぇ') return QStringLiteral("je");
    if (first == u'ち' && small == u'ぇ') return QStringLiteral("che");
    if (first == u'て' && small == u'ぃ') return QStringLiteral("thi");
    if (first == u'で' && small == u'ぃ') return QStringLiteral("dhi");
    if (first == u'う' && (small == u'ぃ' || small == u'ぇ')) return QStringLiteral("w") + vowel;
    return {};
}

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

}  // namespace

QString toHiragana(const QString& reading) {
    QString out = reading.normalized(QString::NormalizationForm_KC);
    for (QChar& c : out)
        if (c.unicode() >= kKatakanaFirst && c.unicode() <= kKatakanaLast)
            c = QChar(c.unicode() - (kKatakanaFirst - kHiraganaFirst));
    return out;
}

bool isKanaReading(const QString& reading) {
    const QString kana = toHiragana(reading);
    if (kana.isEmpty()) return false;
    for (QChar c : kana)
        if ((c.unicode() < kHiraganaFirst || c.unicode() > kHiraganaLast) &&
            c.unicode() != kLongVowel)
            return false;
    return true;
}

namespace {

// The units of a kana reading: one syllable, or a syllable with its small kana.
QStringList unitsOf(const QString& kana) {
    QStringList units;
    for (qsizetype i = 0; i < kana.size(); ++i) {
        const char16_t c = kana.at(i).unicode();
        if (c == kLongVowel) {
            units << QStringLiteral("-");
            continue;
        }
        if (i + 1 < kana.size()) {
            const char16_t next = kana.at(i + 1).unicode();
            if (isSmallY(next) || isSmallVowel(next)) {
                if (const QString pair = digraph(c, next); !pair.isEmpty()) {
                    units << pair;
                    ++i;
                    continue;
                }
            }
        }
        units << syllable(c);
    }
    return units;
}

// A small kana standing alone as people write it: っ "tsu", ぁ "a", ゃ "ya".
QString plainSmall(const QString& unit) {
    if (unit == QLatin1String("xtu")) return QStringLiteral("tsu");
    return unit.startsWith(QLatin1Char('x')) ? unit.mid(1) : unit;
}

QString spell(const QStringList& units, bool plain) {
    auto shown = [plain](const QString& unit) { return plain ? plainSmall(unit) : unit; };
    QString out;
    for (qsizetype i = 0; i < units.size(); ++i) {
        const QString& unit = units.at(i);
        const QString next = i + 1 < units.size() ? shown(units.at(i + 1)) : QString();
        const QChar lead = next.isEmpty() ? QChar() : next.front();
        const bool nextIsVowelOrY = !next.isEmpty() && QStringLiteral("aiueoy").contains(lead);
        // Before another small kana っ stands alone, however that one is spelled.
        const bool nextIsSmall = i + 1 < units.size() && units.at(i + 1).startsWith(u'x');
        if (unit == QLatin1String("xtu") && !next.isEmpty() && !nextIsVowelOrY && !nextIsSmall &&
            !QStringLiteral("n-").contains(lead)) {
            out += lead;  // っ doubles the consonant after it
            continue;
        }
        if (unit == QLatin1String("n") && nextIsVowelOrY) {
            out += QStringLiteral("nn");
            continue;
        }
        out += shown(unit);
    }
    return out;
}

}  // namespace

QString fromKana(const QString& reading) {
    const QString kana = toHiragana(reading);
    if (!kana.isEmpty() && std::all_of(kana.cbegin(), kana.cend(), isAsciiLetter))
        return kana.toLower();
    if (!isKanaReading(kana)) return {};
    return spell(unitsOf(kana), false);
}

QStringList typedKeys(const QString& reading) {
    const QString exact = fromKana(reading);
    if (exact.isEmpty()) return {};
    const QString kana = toHiragana(reading);
    if (!isKanaReading(kana)) return {exact};
    const QString plain = spell(unitsOf(kana), true);
    return plain == exact ? QStringList{exact} : QStringList{plain, exact};
}

}  // namespace store::romaji

// SPDX-License-Identifier: MIT
#include "kao/kana.h"

#include <QHash>
#include <algorithm>
#include <iterator>
#include <utility>

namespace kao {

namespace {

// Converts readings between romaji and hiragana and brings different spellings of a reading to one
// form for comparing. Romaji is read from left to right against a syllable table, and an
// unfinished end is handed back as pending, which pendingKana() expands to the kana it may become.
// That reading knows lower-case letters only, so text goes through foldForSearch() first, as
// readingForm() does. looseKana() then evens out small kana, long vowels and iteration marks. The
// other way, kana is checked, cut into typed units and spelled out in letters. Nothing is kept
// between calls but constant tables.
struct Syllable {
    const char* romaji;
    const char16_t* kana;
};

// The romaji an input method accepts, with the spellings people actually type.
constexpr Syllable kSyllables[] = {
    {"a", u"あ"},     {"i", u"い"},     {"u", u"う"},     {"e", u"え"},     {"o", u"お"},
    {"ka", u"か"},    {"ki", u"き"},    {"ku", u"く"},    {"ke", u"け"},    {"ko", u"こ"},
    {"kya", u"きゃ"}, {"kyi", u"きぃ"}, {"kyu", u"きゅ"}, {"kye", u"きぇ"}, {"kyo", u"きょ"},
    {"ca", u"か"},    {"cu", u"く"},    {"co", u"こ"},    {"qa", u"くぁ"},  {"qi", u"くぃ"},
    {"qu", u"く"},    {"qe", u"くぇ"},  {"qo", u"くぉ"},  {"kwa", u"くぁ"}, {"ga", u"が"},
    {"gi", u"ぎ"},    {"gu", u"ぐ"},    {"ge", u"げ"},    {"go", u"ご"},    {"gya", u"ぎゃ"},
    {"gyi", u"ぎぃ"}, {"gyu", u"ぎゅ"}, {"gye", u"ぎぇ"}, {"gyo", u"ぎょ"}, {"gwa", u"ぐぁ"},
    {"sa", u"さ"},    {"si", u"し"},    {"shi", u"し"},   {"su", u"す"},    {"se", u"せ"},
    {"so", u"そ"},    {"ci", u"し"},    {"ce", u"せ"},    {"sya", u"しゃ"}, {"syi", u"しぃ"},
    {"syu", u"しゅ"}, {"sye", u"しぇ"}, {"syo", u"しょ"}, {"sha", u"しゃ"}, {"shu", u"しゅ"},
    {"she", u"しぇ"}, {"sho", u"しょ"}, {"za", u"ざ"},    {"zi", u"じ"},    {"zu", u"ず"},
    {"ze", u"ぜ"},    {"zo", u"ぞ"},    {"ji", u"じ"},    {"ja", u"じゃ"},  {"ju", u"じゅ"},
    {"je", u"じぇ"},  {"jo", u"じょ"},  {"zya", u"じゃ"}, {"zyi", u"じぃ"}, {"zyu", u"じゅ"},
    {"zye", u"じぇ"}, {"zyo", u"じょ"}, {"jya", u"じゃ"}, {"jyi", u"じぃ"}, {"jyu", u"じゅ"},
    {"jye", u"じぇ"}, {"jyo", u"じょ"}, {"ta", u"た"},    {"ti", u"ち"},    {"chi", u"ち"},
    {"tu", u"つ"},    {"tsu", u"つ"},   {"te", u"て"},    {"to", u"と"},    {"tya", u"ちゃ"},
    {"tyi", u"ちぃ"}, {"tyu", u"ちゅ"}, {"tye", u"ちぇ"}, {"tyo", u"ちょ"}, {"cha", u"ちゃ"},
    {"chu", u"ちゅ"}, {"che", u"ちぇ"}, {"cho", u"ちょ"}, {"cya", u"ちゃ"}, {"cyi", u"ちぃ"},
    {"cyu", u"ちゅ"}, {"cye", u"ちぇ"}, {"cyo", u"ちょ"}, {"tsa", u"つぁ"}, {"tsi", u"つぃ"},
    {"tse", u"つぇ"}, {"tso", u"つぉ"}, {"tha", u"てゃ"}, {"thi", u"てぃ"}, {"thu", u"てゅ"},
    {"the", u"てぇ"}, {"tho", u"てょ"}, {"twu", u"とぅ"}, {"da", u"だ"},    {"di", u"ぢ"},
    {"du", u"づ"},    {"de", u"で"},    {"do", u"ど"},    {"dya", u"ぢゃ"}, {"dyi", u"ぢぃ"},
    {"dyu", u"ぢゅ"}, {"dye", u"ぢぇ"}, {"dyo", u"ぢょ"}, {"dha", u"でゃ"}, {"dhi", u"でぃ"},
    {"dhu", u"でゅ"}, {"dhe", u"でぇ"}, {"dho", u"でょ"}, {"dwu", u"どぅ"}, {"na", u"な"},
    {"ni", u"に"},    {"nu", u"ぬ"},    {"ne", u"ね"},    {"no", u"の"},    {"nya", u"にゃ"},
    {"nyi", u"にぃ"}, {"nyu", u"にゅ"}, {"nye", u"にぇ"}, {"nyo", u"にょ"}, {"nn", u"ん"},
    {"n'", u"ん"},    {"xn", u"ん"},    {"ha", u"は"},    {"hi", u"ひ"},    {"hu", u"ふ"},
    {"fu", u"ふ"},    {"he", u"へ"},    {"ho", u"ほ"},    {"hya", u"ひゃ"}, {"hyi", u"ひぃ"},
    {"hyu", u"ひゅ"}, {"hye", u"ひぇ"}, {"hyo", u"ひょ"}, {"fa", u"ふぁ"},  {"fi", u"ふぃ"},
    {"fe", u"ふぇ"},  {"fo", u"ふぉ"},  {"fya", u"ふゃ"}, {"fyu", u"ふゅ"}, {"fyo", u"ふょ"},
    {"ba", u"ば"},    {"bi", u"び"},    {"bu", u"ぶ"},    {"be", u"べ"},    {"bo", u"ぼ"},
    {"bya", u"びゃ"}, {"byi", u"びぃ"}, {"byu", u"びゅ"}, {"bye", u"びぇ"}, {"byo", u"びょ"},
    {"pa", u"ぱ"},    {"pi", u"ぴ"},    {"pu", u"ぷ"},    {"pe", u"ぺ"},    {"po", u"ぽ"},
    {"pya", u"ぴゃ"}, {"pyi", u"ぴぃ"}, {"pyu", u"ぴゅ"}, {"pye", u"ぴぇ"}, {"pyo", u"ぴょ"},
    {"va", u"ゔぁ"},  {"vi", u"ゔぃ"},  {"vu", u"ゔ"},    {"ve", u"ゔぇ"},  {"vo", u"ゔぉ"},
    {"ma", u"ま"},    {"mi", u"み"},    {"mu", u"む"},    {"me", u"め"},    {"mo", u"も"},
    {"mya", u"みゃ"}, {"myi", u"みぃ"}, {"myu", u"みゅ"}, {"mye", u"みぇ"}, {"myo", u"みょ"},
    {"ya", u"や"},    {"yu", u"ゆ"},    {"ye", u"いぇ"},  {"yo", u"よ"},    {"ra", u"ら"},
    {"ri", u"り"},    {"ru", u"る"},    {"re", u"れ"},    {"ro", u"ろ"},    {"rya", u"りゃ"},
    {"ryi", u"りぃ"}, {"ryu", u"りゅ"}, {"rye", u"りぇ"}, {"ryo", u"りょ"}, {"wa", u"わ"},
    {"wi", u"うぃ"},  {"we", u"うぇ"},  {"wo", u"を"},    {"wu", u"う"},    {"wyi", u"ゐ"},
    {"wye", u"ゑ"},   {"xa", u"ぁ"},    {"xi", u"ぃ"},    {"xu", u"ぅ"},    {"xe", u"ぇ"},
    {"xo", u"ぉ"},    {"la", u"ぁ"},    {"li", u"ぃ"},    {"lu", u"ぅ"},    {"le", u"ぇ"},
    {"lo", u"ぉ"},    {"xya", u"ゃ"},   {"xyu", u"ゅ"},   {"xyo", u"ょ"},   {"lya", u"ゃ"},
    {"lyu", u"ゅ"},   {"lyo", u"ょ"},   {"xtu", u"っ"},   {"xtsu", u"っ"},  {"ltu", u"っ"},
    {"ltsu", u"っ"},  {"xwa", u"ゎ"},   {"lwa", u"ゎ"},   {"xka", u"ヵ"},   {"xke", u"ヶ"},
    {"lka", u"ヵ"},   {"lke", u"ヶ"},   {"-", u"ー"},
};

// The length of "xtsu" and "ltsu". romajiToKana() tries no longer piece, so a longer entry in
// kSyllables would not be found unless this grows with it.
constexpr int kLongestRomaji = 4;

// The table as a hash for looking up whole syllables, built on the first call. Searches by prefix
// go through kSyllables itself.
const QHash<QString, QString>& syllables() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> out;
        for (const Syllable& s : kSyllables)
            out.insert(QString::fromLatin1(s.romaji), QString::fromUtf16(s.kana));
        return out;
    }();
    return table;
}

bool isVowel(QChar c) {
    return c == u'a' || c == u'i' || c == u'u' || c == u'e' || c == u'o';
}

// Covers y as well, so romajiToKana() has to except it where "ny" may still become にゃ.
bool isConsonant(QChar c) {
    return c >= u'a' && c <= u'z' && !isVowel(c);
}

// True when some syllable's romaji begins with these letters (they may yet finish one).
bool startsSyllable(QStringView letters) {
    // The letters must fit inside one syllable: "ky" begins "kya", but "bs" begins none, and
    // neither does anything longer than the entry.
    for (const Syllable& s : kSyllables)
        if (QLatin1StringView(s.romaji).startsWith(letters)) return true;
    return false;
}

// Text that folding leaves as it is: lower-case ASCII and hiragana, as the library holds.
bool alreadyFolded(QStringView text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // The ranges are printable ASCII without capitals, ぁ to ゖ, and the long vowel mark ー.
        // Anything else, even ゝ, takes the slow path in foldForSearch(). Empty text counts as
        // folded.
        const bool plain = (u >= 0x20 && u < 0x7F && !(u >= u'A' && u <= u'Z')) ||
                           (u >= 0x3041 && u <= 0x3096) || u == 0x30FC;
        if (!plain) return false;
    }
    return true;
}

}  // namespace

QString foldForSearch(QStringView text) {
    if (alreadyFolded(text)) return text.toString();
    // Compatibility normalization comes before the shift below because it turns half-width
    // katakana into the full-width range which that shift covers: ｶﾞ becomes ガ, then が. It also
    // makes full-width letters plain ASCII.
    QString out = text.toString().normalized(QString::NormalizationForm_KC).toLower();
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        // Katakana ァ..ヶ and the iteration marks ヽヾ sit 0x60 above their hiragana.
        if ((u >= 0x30A1 && u <= 0x30F6) || u == 0x30FD || u == 0x30FE) c = QChar(u - 0x60);
    }
    return out;
}

// Reads lower-case romaji and copies whatever is not romaji, kana included. "kitte" gives き, っ for
// the first t, then て. "thumbs" gives てゅ, ん for the m before b, a plain b because "bs" begins no
// syllable, and a pending "s".
RomajiKana romajiToKana(QStringView text) {
    const QHash<QString, QString>& table = syllables();
    RomajiKana out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        // A doubled consonant is a small tsu and the second letter starts the next syllable
        // ("kk", "tch"); "nn" is ん instead.
        if (isConsonant(c) && c != u'n' && i + 1 < n &&
            (text[i + 1] == c || (c == u't' && text[i + 1] == u'c'))) {
            out.kana += u'っ';
            // Steps over one letter only, so the second one is still there to begin its syllable:
            // "kka" is っか.
            ++i;
            continue;
        }
        bool matched = false;
        const bool romaji = (c >= u'a' && c <= u'z') || c == u'-';
        // A character that is neither a letter nor "-" gets a length of 0 and skips the lookups.
        // Near the end the length is cut to what is left of the text.
        for (int len = romaji ? int(qMin<qsizetype>(kLongestRomaji, n - i)) : 0; len >= 1; --len) {
            const auto it = table.constFind(text.mid(i, len).toString());
            if (it == table.constEnd()) continue;
            out.kana += *it;
            i += len;
            matched = true;
            break;
        }
        if (matched) continue;
        // n before a consonant other than y is ん, as it is in an input method; so is m
        // before b and p, as Hepburn spells it (kampai, gambaru).
        if (((c == u'n' && i + 1 < n && isConsonant(text[i + 1]) && text[i + 1] != u'y') ||
             (c == u'm' && i + 1 < n && (text[i + 1] == u'b' || text[i + 1] == u'p')))) {
            out.kana += u'ん';
            ++i;
            continue;
        }
        // Pending needs the whole rest of the text to be the start of one syllable, so this can
        // only happen at the very end. A final n lands here, as it may yet become な or ん.
        if (c >= u'a' && c <= u'z' && startsSyllable(text.mid(i))) {
            out.pending = text.mid(i).toString();
            break;
        }
        // No syllable can come of this character any more, so it stays as it is and reading goes
        // on behind it.
        out.kana += c;
        ++i;
    }
    return out;
}

// Lists what the unfinished letters may become, in table order: "sh" gives し, しゃ, しゅ, しぇ, しょ.
// Without the check for empty input, every syllable would match.
QStringList pendingKana(QStringView pending) {
    QStringList out;
    if (pending.isEmpty()) return out;
    for (const Syllable& s : kSyllables) {
        const QLatin1StringView romaji(s.romaji);
        if (romaji.size() > pending.size() && romaji.startsWith(pending)) {
            const QString kana = QString::fromUtf16(s.kana);
            // Several spellings share a kana: "si" and "shi" are both し, which "s" should list
            // once.
            if (!out.contains(kana)) out << kana;
        }
    }
    // An n still pending may end as ん; a doubled consonant ahead is a small tsu.
    if (pending == u"n") out << QStringLiteral("ん");
    if (pending.size() == 1 && isConsonant(pending[0]) && pending != u"n")
        out << QStringLiteral("っ");
    return out;
}

// The first reading takes the text as typed, and a second one follows only if a doubled n or m can
// be meant otherwise. "konna" gives こんあ, since "nn" is ん, and then こんな from "kon'na". "samma"
// gives さっま and then さんま from "sanma".
QList<RomajiKana> romajiReadings(QStringView text) {
    QList<RomajiKana> out{romajiToKana(text)};
    // The other way each doubled letter may be meant, all at once: one more reading, not
    // one for every combination.
    QString other;
    other.reserve(text.size() + 4);
    bool changed = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // True at the first letter of a run only, so the later letters of "nnn" do not count as
        // new pairs.
        const bool pair = i + 1 < text.size() && text[i + 1] == c && (i == 0 || text[i - 1] != c);
        const QChar after = i + 2 < text.size() ? text[i + 2] : QChar();
        if (pair && c == u'n' && (isVowel(after) || after == u'y')) {
            other += QLatin1String("n'");  // the second n starts the next syllable
            changed = true;
            continue;
        } else if (pair && c == u'm' && !after.isNull()) {
            other += u'n';
            changed = true;
            other += c;
            // Both letters of the pair are written by now ("nm"), so the second is stepped over.
            // The n case above leaves its second letter to the next round instead.
            ++i;
            continue;
        }
        other += c;
    }
    if (changed) out << romajiToKana(other);
    return out;
}

namespace {

// The vowel each large hiragana ends in, or 0 (ん, marks).
char vowelOf(QChar c) {
    // Each row belongs to the letter at the same place in kVowels, so the two must keep one order.
    // Small kana and を are in no row; looseKana() puts its characters through largeForm() before
    // asking.
    static const char16_t* const kRows[] = {
        u"あかがさざただなはばぱまやらわ", u"いきぎしじちぢにひびぴみりゐ",
        u"うくぐすずつづぬふぶぷむゆるゔ", u"えけげせぜてでねへべぺめれゑ",
        u"おこごそぞとどのほぼぽもよろ"};
    static const char kVowels[] = "aiueo";
    for (int row = 0; row < 5; ++row)
        if (QStringView(kRows[row]).contains(c)) return kVowels[row];
    return 0;
}

// Makes kana that are easily typed for one another equal: small ones become large, を becomes お,
// and the wave dashes become the long vowel mark.
QChar largeForm(QChar c) {
    switch (c.unicode()) {
        case u'ぁ':
            return u'あ';
        case u'ぃ':
            return u'い';
        case u'ぅ':
            return u'う';
        case u'ぇ':
            return u'え';
        case u'ぉ':
            return u'お';
        case u'っ':
            return u'つ';
        case u'ゃ':
            return u'や';
        case u'ゅ':
            return u'ゆ';
        case u'ょ':
            return u'よ';
        case u'ゎ':
            return u'わ';
        case u'ゕ':
            return u'か';
        case u'ゖ':
            return u'け';
        case u'を':
            return u'お';
        // Folding turns the full-width ～ into ~, while 〜 comes through it unchanged, so both need
        // a case.
        case u'~':
        case u'～':
        case u'〜':
            return u'ー';
        default:
            return c;
    }
}

// True when the vowel kana c, said after a kana ending in before, only draws it out.
bool lengthens(char before, QChar c) {
    // い after an e sound and う after an o sound count because long vowels are commonly spelled so:
    // せい, とう. A before of 0 (start of the text, ん, a mark) matches no case, so the vowel stays.
    switch (c.unicode()) {
        case u'あ':
            return before == 'a';
        case u'い':
            return before == 'i' || before == 'e';
        case u'う':
            return before == 'u' || before == 'o';
        case u'え':
            return before == 'e';
        case u'お':
            return before == 'o';
        default:
            return false;
    }
}

// The kana ゝ repeats unvoiced and ゞ voiced after before; null for any other character,
// or when there is no kana before that the mark can repeat.
QChar repeatedKana(QChar mark, QChar before) {
    if (mark != u'ゝ' && mark != u'ゞ') return {};
    // kPlain and kVoiced are paired by position, か with が up to う with ゔ, so a change to one needs
    // the same change in the other.
    static constexpr QStringView kPlain = u"かきくけこさしすせそたちつてとはひふへほう";
    static constexpr QStringView kVoiced = u"がぎぐげござじずぜぞだぢづでどばびぶべぼゔ";
    static constexpr QStringView kHalfVoiced = u"ぱぴぷぺぽ";
    qsizetype at = kVoiced.indexOf(before);
    // The half-voiced row is paired with the は row: ぷ is at 2, は at 15, and 17 is ふ in kPlain.
    if (at < 0 && (at = kHalfVoiced.indexOf(before)) >= 0) at += kPlain.indexOf(u'は');
    const QChar plain = at >= 0 ? kPlain[at] : before;
    // ゝ drops the voicing, so がゝ repeats か. vowelOf() gives 0 for ん, small kana and non-kana,
    // which are therefore not repeated.
    if (mark == u'ゝ') return vowelOf(plain) ? plain : QChar();
    // ゞ needs a kana with a voiced partner: かゞ repeats が, but まゞ gives null.
    const qsizetype voiced = kPlain.indexOf(plain);
    return voiced >= 0 ? kVoiced[voiced] : QChar();
}

}  // namespace

// Writes one character for each one read, so the length stays the same. ちょっと becomes ちよつと, and
// おとうさん becomes おとーさん. Texts are comparable only when both have been through this.
QString looseKana(QStringView kana) {
    QString out(kana.size(), Qt::Uninitialized);
    char before = 0;
    QChar spelled;  // the kana before, iteration marks spelled out
    for (qsizetype i = 0; i < kana.size(); ++i) {
        const QChar repeated = repeatedKana(kana[i], spelled);
        // Keeps the spelled-out kana and not the mark, so a second mark in こゝゝ still has a こ to
        // repeat.
        spelled = repeated.isNull() ? kana[i] : repeated;
        const QChar c = largeForm(spelled);
        out[i] = lengthens(before, c) ? QChar(u'ー') : c;
        // Taken from the vowel itself and not from the ー just written, which has no vowel. So ああああ
        // becomes あーーー; otherwise every second あ would stay.
        before = vowelOf(c);
    }
    return out;
}

QString readingForm(QStringView text) {
    // The trim has to come first: with a space behind it, the n of "kan " would not be pending and
    // would stay a letter.
    RomajiKana kana = romajiToKana(foldForSearch(text.trimmed()));
    // Nothing more will be typed here, so a final n is ん: "kan" gives かん. Other unfinished letters
    // are kept as they are.
    if (kana.pending == u"n") kana.pending = QStringLiteral("ん");
    return (kana.kana + kana.pending).trimmed();
}

namespace {

// First and last kana of kKanaRomaji. The long vowel mark lies outside this range and has to be
// handled before any lookup there.
constexpr char16_t kHiraganaFirst = u'ぁ';
constexpr char16_t kHiraganaLast = u'ゖ';
constexpr char16_t kLongVowel = u'ー';

// The romaji of every hiragana from ぁ (U+3041) to ゖ (U+3096), in code order.
constexpr const char* kKanaRomaji[] = {
    "xa", "a",   "xi", "i",   "xu", "u",   "xe",  "e",  "xo",  "o",   "ka", "ga", "ki",
    "gi", "ku",  "gu", "ke",  "ge", "ko",  "go",  "sa", "za",  "shi", "ji", "su", "zu",
    "se", "ze",  "so", "zo",  "ta", "da",  "chi", "di", "xtu", "tsu", "du", "te", "de",
    "to", "do",  "na", "ni",  "nu", "ne",  "no",  "ha", "ba",  "pa",  "hi", "bi", "pi",
    "fu", "bu",  "pu", "he",  "be", "pe",  "ho",  "bo", "po",  "ma",  "mi", "mu", "me",
    "mo", "xya", "ya", "xyu", "yu", "xyo", "yo",  "ra", "ri",  "ru",  "re", "ro", "xwa",
    "wa", "wi",  "we", "wo",  "n",  "vu",  "xka", "xke"};
// Guards the count of 86, so that a dropped or added entry cannot shift the ones after it. It does
// not notice two entries that are swapped.
static_assert(std::size(kKanaRomaji) == kHiraganaLast - kHiraganaFirst + 1);

// Does not check its range: c must lie between ぁ and ゖ. dictionaryReading() lets only those and ー
// through, and unitsOf() takes ー out before calling.
QString syllable(char16_t c) {
    return QString::fromLatin1(kKanaRomaji[c - kHiraganaFirst]);
}

bool isSmallY(char16_t c) {
    return c == u'ゃ' || c == u'ゅ' || c == u'ょ';
}

// っ, ゎ, ゕ and ゖ are in neither of these two tests, so unitsOf() makes each a unit of its own.
bool isSmallVowel(char16_t c) {
    return c == u'ぁ' || c == u'ぃ' || c == u'ぅ' || c == u'ぇ' || c == u'ぉ';
}

// A syllable followed by a small ゃゅょ or ぁぃぅぇぉ, as one typed unit (きゃ: "kya",
// しゃ: "sha", ふぁ: "fa"); empty when the pair has no short spelling.
QString digraph(char16_t first, char16_t small) {
    const QString base = syllable(first);
    // The last letter of the small kana's romaji is its vowel: "xya" gives a.
    const QChar vowel = syllable(small).back();
    if (isSmallY(small)) {
        // Small ゃゅょ combine only with a kana of the i row that has a consonant to keep, which い
        // and ぃ have not.
        if (!base.endsWith(QLatin1Char('i')) || base == QLatin1String("i") ||
            base == QLatin1String("xi"))
            return {};
        // しゃ, ちゃ, じゃ drop the i; the others keep the consonant and add y.
        if (base == QLatin1String("shi") || base == QLatin1String("chi"))
            return base.left(2) + vowel;
        if (base == QLatin1String("ji")) return QStringLiteral("j") + vowel;
        // き is "ki": without the i, and with y and the vowel added, it becomes "kya".
        return base.chopped(1) + QLatin1Char('y') + vowel;
    }
    if (first == u'ふ') return QStringLiteral("f") + vowel;
    if (first == u'ゔ') return QStringLiteral("v") + vowel;
    // romajiToKana() reads this spelling and the ones below back as the same two kana.
    if (first == u'し' && small == u'ぇ') return QStringLiteral("she");
    if (first == u'じ' && small == u'ぇ') return QStringLiteral("je");
    if (first == u'ち' && small == u'ぇ') return QStringLiteral("che");
    if (first == u'て' && small == u'ぃ') return QStringLiteral("thi");
    if (first == u'で' && small == u'ぃ') return QStringLiteral("dhi");
    if (first == u'う' && (small == u'ぃ' || small == u'ぇ')) return QStringLiteral("w") + vowel;
    // Other pairs are typed kana by kana: とぅ comes out as "to" and "xu".
    return {};
}

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

}  // namespace

// Folds the reading and writes out its iteration marks, then accepts hiragana and ー only. A single
// other character, a space or kanji included, makes the whole result empty.
QString dictionaryReading(QStringView reading) {
    QString kana = foldForSearch(reading);
    if (kana.isEmpty()) return {};
    for (qsizetype i = 0; i < kana.size(); ++i) {
        // The kana before has already been replaced if it was a mark, so marks in a row work. A
        // mark with nothing to repeat stays and is refused below, as it lies beyond ゖ.
        if (const QChar repeated = repeatedKana(kana[i], i > 0 ? kana[i - 1] : QChar());
            !repeated.isNull())
            kana[i] = repeated;
        const char16_t c = kana[i].unicode();
        if ((c < kHiraganaFirst || c > kHiraganaLast) && c != kLongVowel) return {};
    }
    return kana;
}

namespace {

// The units of a kana reading: one syllable, or a syllable with its small kana.
QStringList unitsOf(const QString& kana) {
    // Expects text that dictionaryReading() has accepted. きゃっと is cut into "kya", "xtu" and "to".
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
                    // The pair has used up the small kana as well.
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
    // Dropping the x alone would leave "tu" here.
    if (unit == QLatin1String("xtu")) return QStringLiteral("tsu");
    return unit.startsWith(QLatin1Char('x')) ? unit.mid(1) : unit;
}

// Joins the units, settling what depends on the unit after: っ and ん. "kya", "xtu", "to" becomes
// "kyatto". With plain set, small kana that stand alone lose their x form.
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
        // At the end, or before a vowel, y, n, ー or another small kana, っ is written out, since a
        // doubled letter would not stand for it there: "nn" would be ん. So あっ is "axtu", or "atsu"
        // when plain.
        if (unit == QLatin1String("xtu") && !next.isEmpty() && !nextIsVowelOrY && !nextIsSmall &&
            !QStringLiteral("n-").contains(lead)) {
            out += lead;  // っ doubles the consonant after it
            continue;
        }
        // A single n would run into the next unit: きんよう as "kinyou" would be read with にょ, so it
        // is spelled "kinnyou".
        if (unit == QLatin1String("n") && nextIsVowelOrY) {
            out += QStringLiteral("nn");
            continue;
        }
        out += shown(unit);
    }
    return out;
}

}  // namespace

QString kanaToRomaji(QStringView reading) {
    QString folded = foldForSearch(reading);
    // A word of letters only is its own spelling, in lower case.
    if (!folded.isEmpty() && std::all_of(folded.cbegin(), folded.cend(), isAsciiLetter))
        return folded;
    const QString kana = dictionaryReading(folded);
    // Text that mixes kana with letters or other signs has no spelling.
    if (kana.isEmpty()) return {};
    return spell(unitsOf(kana), false);
}

// The spelling people would write comes first, then the one that types exactly these kana: あっ
// gives "atsu" and "axtu". きゃっと gives "kyatto" alone, as both are the same.
QStringList typedKeys(QStringView reading) {
    const QString exact = kanaToRomaji(reading);
    if (exact.isEmpty()) return {};
    const QString kana = dictionaryReading(reading);
    // The reading was a word of letters, which has just the one key.
    if (kana.isEmpty()) return {exact};
    const QString plain = spell(unitsOf(kana), true);
    return plain == exact ? QStringList{exact} : QStringList{plain, exact};
}

}  // namespace kao

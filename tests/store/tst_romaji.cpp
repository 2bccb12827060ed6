// SPDX-License-Identifier: MIT
#include <QTest>

#include "store/ime/romaji.h"

using namespace Qt::StringLiterals;

namespace romaji = store::romaji;

// Checks how readings become the Latin letters typed for them and how they become hiragana. Tables
// of input and expected output drive most of it, and one loop sweeps the hiragana range for kana
// without letters. fromKana gives a single key, empty when the reading has none, while typedKeys
// lists the spellings to accept, the everyday one first. For ぁゃ that list is aya and xaxya, and
// fromKana gives the last of them.
class TestRomaji final : public QObject {
    Q_OBJECT
  private slots:
    void fromKana_data();
    void fromKana();
    void typedKeys_data();
    void typedKeys();
    void everyHiraganaHasLetters();
    void toHiragana_data();
    void toHiragana();
};

void TestRomaji::fromKana_data() {
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("key");
    QTest::newRow("plain") << u"わらい"_s << "warai";
    // Input methods also take si, ti, tu, hu and zi. The key settles on one spelling for each
    // kana.
    QTest::newRow("shi chi tsu fu ji") << u"しちつふじ"_s << "shichitsufuji";
    QTest::newRow("ya yu yo after i-row") << u"きゃりゅうみょう"_s << "kyaryuumyou";
    QTest::newRow("sha cha ja") << u"しゃちゅじょ"_s << "shachujo";
    // っ doubles the consonant that follows: bi, k, ku, ri.
    QTest::newRow("small tsu doubles") << u"びっくり"_s << "bikkuri";
    // The doubled letter is the first of chi, which gives maccha and not matcha.
    QTest::newRow("small tsu before chi") << u"まっちゃ"_s << "maccha";
    // With no consonant after it there is nothing to double, so っ is spelled out as xtu.
    QTest::newRow("small tsu at the end") << u"あっ"_s << "axtu";
    QTest::newRow("small tsu before a vowel") << u"っあ"_s << "xtua";
    QTest::newRow("n before consonant") << u"こんにちは"_s << "konnichiha";
    // ん is written nn before a vowel, since kinen would read きねん. The final ん needs only one n.
    QTest::newRow("n before vowel") << u"きんえん"_s << "kinnen";
    // The same holds before y: konyaku would read こにゃく.
    QTest::newRow("n before y") << u"こんやく"_s << "konnyaku";
    QTest::newRow("n at the end") << u"しょぼん"_s << "shobon";
    QTest::newRow("long vowel") << u"らーめん"_s << "ra-men";
    QTest::newRow("fa fi fe fo") << u"ふぁふぃふぇふぉ"_s << "fafifefo";
    QTest::newRow("thi dhi she je che") << u"てぃでぃしぇじぇちぇ"_s << "thidhishejeche";
    QTest::newRow("va vu") << u"ゔぁゔ"_s << "vavu";
    QTest::newRow("small kana alone") << u"ぁゃ"_s << "xaxya";
    // ぢ keeps a key apart from じ: di here, ji above.
    QTest::newRow("di du wo") << u"ぢづを"_s << "diduwo";
    QTest::newRow("katakana") << u"ニコニコ"_s << "nikoniko";
    QTest::newRow("half-width katakana") << u"ﾆｺﾆｺ"_s << "nikoniko";
    // Half-width kana carry the voicing mark as a character of its own, which must join its kana
    // first: ｶ and ﾞ give ga, then ｯﾂ gives ttsu.
    QTest::newRow("voiced half-width") << u"ｶﾞｯﾂ"_s << "gattsu";
    QTest::newRow("ascii letters kept, lower case") << "Smile"
                                                    << "smile";
    QTest::newRow("full-width letters") << u"ｓｍｉｌｅ"_s << "smile";
    // One character without letters voids the whole key: the result is empty, not the i of the
    // final kana.
    QTest::newRow("kanji: no key") << u"笑い"_s << "";
    QTest::newRow("digit: no key") << u"にこ2"_s << "";
    QTest::newRow("space: no key") << u"にこ にこ"_s << "";
    QTest::newRow("letters and kana: no key") << u"aあ"_s << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestRomaji::fromKana() {
    QFETCH(QString, reading);
    QFETCH(QString, key);
    QCOMPARE(romaji::fromKana(reading), key);
}

void TestRomaji::typedKeys_data() {
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QStringList>("keys");
    // A small kana standing alone: as people write it first, then as the input method does.
    QTest::newRow("small tsu at the end") << u"ほっ"_s << QStringList{"hotsu", "hoxtu"};
    QTest::newRow("small tsu at the end, m") << u"むっ"_s << QStringList{"mutsu", "muxtu"};
    QTest::newRow("small vowel after a syllable") << u"はぁ"_s << QStringList{"haa", "haxa"};
    // Small kana switch spelling together, so two of them give two keys and not four.
    QTest::newRow("small tsu before a small vowel")
        << u"えっぇ"_s << QStringList{"etsue", "extuxe"};
    QTest::newRow("small kana alone") << u"ぁゃ"_s << QStringList{"aya", "xaxya"};
    // The everyday spelling ends in a plain vowel, so ん must be nn. In the other, x follows and
    // one n is enough.
    QTest::newRow("n before a small vowel") << u"んぁ"_s << QStringList{"nna", "nxa"};
    QTest::newRow("katakana small") << u"ハァッ"_s << QStringList{"haatsu", "haxaxtu"};
    // Nothing stands alone: one key.
    QTest::newRow("small tsu doubling") << u"びっくり"_s << QStringList{"bikkuri"};
    QTest::newRow("digraphs") << u"きゃふぁ"_s << QStringList{"kyafa"};
    QTest::newRow("letters") << "Smile" << QStringList{"smile"};
    // No key means an empty list, not a list holding an empty string.
    QTest::newRow("kanji: none") << u"笑い"_s << QStringList{};
}

void TestRomaji::typedKeys() {
    QFETCH(QString, reading);
    QFETCH(QStringList, keys);
    QCOMPARE(romaji::typedKeys(reading), keys);
}

void TestRomaji::everyHiraganaHasLetters() {
    // Each kana is converted alone, so っ and the small vowels are met without a neighbour to
    // combine with.
    for (char16_t c = u'ぁ'; c <= u'ゖ'; ++c) {
        const QString key = romaji::fromKana(QString(QChar(c)));
        QVERIFY2(!key.isEmpty(), qPrintable(QString(QChar(c))));
        for (QChar k : key) QVERIFY(k >= QLatin1Char('a') && k <= QLatin1Char('z'));
    }
}

void TestRomaji::toHiragana_data() {
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("hiragana");
    QTest::addColumn<bool>("kana");
    QTest::newRow("hiragana") << u"わらい"_s << u"わらい"_s << true;
    // ー has no hiragana form of its own and stays as it is.
    QTest::newRow("katakana with long vowel") << u"ラーメン"_s << u"らーめん"_s << true;
    QTest::newRow("half-width voiced") << u"ﾊﾞﾝｻﾞｲ"_s << u"ばんざい"_s << true;
    // These sit near the upper end of the katakana that have a hiragana partner, where a range cut
    // short would miss them.
    QTest::newRow("ヴ and small ヶ") << u"ヴヶ"_s << u"ゔゖ"_s << true;
    // Text that is not kana comes back unchanged, so isKanaReading is what tells whether the
    // result is a kana reading.
    QTest::newRow("kanji kept") << u"笑顔"_s << u"笑顔"_s << false;
    QTest::newRow("letters") << "smile"
                             << "smile" << false;
    // An empty reading does not count as kana, although a bare check that every character is kana
    // would pass it.
    QTest::newRow("empty") << ""
                           << "" << false;
}

void TestRomaji::toHiragana() {
    QFETCH(QString, reading);
    QFETCH(QString, hiragana);
    QFETCH(bool, kana);
    QCOMPARE(romaji::toHiragana(reading), hiragana);
    QCOMPARE(romaji::isKanaReading(reading), kana);
}

QTEST_GUILESS_MAIN(TestRomaji)
#include "tst_romaji.moc"

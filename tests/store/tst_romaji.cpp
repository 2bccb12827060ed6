// SPDX-License-Identifier: MIT
#include <QTest>

#include "store/romaji.h"

namespace romaji = store::romaji;

class TestRomaji final : public QObject {
    Q_OBJECT
  private slots:
    void fromKana_data();
    void fromKana();
    void everyHiraganaHasLetters();
    void toHiragana_data();
    void toHiragana();
};

void TestRomaji::fromKana_data() {
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("key");
    QTest::newRow("plain") << u"わらい"_qs << "warai";
    QTest::newRow("shi chi tsu fu ji") << u"しちつふじ"_qs << "shichitsufuji";
    QTest::newRow("ya yu yo after i-row") << u"きゃりゅうみょう"_qs << "kyaryuumyou";
    QTest::newRow("sha cha ja") << u"しゃちゅじょ"_qs << "shachujo";
    QTest::newRow("small tsu doubles") << u"びっくり"_qs << "bikkuri";
    QTest::newRow("small tsu before chi") << u"まっちゃ"_qs << "maccha";
    QTest::newRow("small tsu at the end") << u"あっ"_qs << "axtu";
    QTest::newRow("small tsu before a vowel") << u"っあ"_qs << "xtua";
    QTest::newRow("n before consonant") << u"こんにちは"_qs << "konnichiha";
    QTest::newRow("n before vowel") << u"きんえん"_qs << "kinnen";
    QTest::newRow("n before y") << u"こんやく"_qs << "konnyaku";
    QTest::newRow("n at the end") << u"しょぼん"_qs << "shobon";
    QTest::newRow("long vowel") << u"らーめん"_qs << "ra-men";
    QTest::newRow("fa fi fe fo") << u"ふぁふぃふぇふぉ"_qs << "fafifefo";
    QTest::newRow("thi dhi she je che") << u"てぃでぃしぇじぇちぇ"_qs << "thidhishejeche";
    QTest::newRow("va vu") << u"ゔぁゔ"_qs << "vavu";
    QTest::newRow("small kana alone") << u"ぁゃ"_qs << "xaxya";
    QTest::newRow("di du wo") << u"ぢづを"_qs << "diduwo";
    QTest::newRow("katakana") << u"ニコニコ"_qs << "nikoniko";
    QTest::newRow("half-width katakana") << u"ﾆｺﾆｺ"_qs << "nikoniko";
    QTest::newRow("voiced half-width") << u"ｶﾞｯﾂ"_qs << "gattsu";
    QTest::newRow("ascii letters kept, lower case") << "Smile"
                                                    << "smile";
    QTest::newRow("full-width letters") << u"ｓｍｉｌｅ"_qs << "smile";
    QTest::newRow("kanji: no key") << u"笑い"_qs << "";
    QTest::newRow("digit: no key") << u"にこ2"_qs << "";
    QTest::newRow("space: no key") << u"にこ にこ"_qs << "";
    QTest::newRow("letters and kana: no key") << u"aあ"_qs << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestRomaji::fromKana() {
    QFETCH(QString, reading);
    QFETCH(QString, key);
    QCOMPARE(romaji::fromKana(reading), key);
}

void TestRomaji::everyHiraganaHasLetters() {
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
    QTest::newRow("hiragana") << u"わらい"_qs << u"わらい"_qs << true;
    QTest::newRow("katakana with long vowel") << u"ラーメン"_qs << u"らーめん"_qs << true;
    QTest::newRow("half-width voiced") << u"ﾊﾞﾝｻﾞｲ"_qs << u"ばんざい"_qs << true;
    QTest::newRow("ヴ and small ヶ") << u"ヴヶ"_qs << u"ゔゖ"_qs << true;
    QTest::newRow("kanji kept") << u"笑顔"_qs << u"笑顔"_qs << false;
    QTest::newRow("letters") << "smile"
                             << "smile" << false;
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

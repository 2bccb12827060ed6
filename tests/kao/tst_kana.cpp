// SPDX-License-Identifier: MIT
#include <QTest>

#include "kao/kana.h"

using namespace Qt::StringLiterals;
using kao::foldForSearch;
using kao::looseKana;
using kao::pendingKana;
using kao::readingForm;
using kao::romajiToKana;

class TestKana final : public QObject {
    Q_OBJECT
  private slots:
    void fold_data();
    void fold();
    void romaji_data();
    void romaji();
    void pending_data();
    void pending();
    void reading_data();
    void reading();
    void everyWayTheRomajiIsMeant_data();
    void everyWayTheRomajiIsMeant();
    void looseFormsMeet_data();
    void looseFormsMeet();
};

void TestKana::everyWayTheRomajiIsMeant_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("kana");
    QTest::newRow("nn before a vowel, both ways")
        << "konnichiwa" << QStringList{u"こんいちわ"_s, u"こんにちわ"_s};
    QTest::newRow("nn before ya") << "konnya" << QStringList{u"こんや"_s, u"こんにゃ"_s};
    QTest::newRow("every nn the same way")
        << "gomennasainn" << QStringList{u"ごめんあさいん"_s, u"ごめんなさいん"_s};
    QTest::newRow("three n are ん and a syllable") << "konnnichiha" << QStringList{u"こんにちは"_s};
    QTest::newRow("mm also ん") << "ammitsu" << QStringList{u"あっみつ"_s, u"あんみつ"_s};
    QTest::newRow("no doubled letters, one way") << "warai" << QStringList{u"わらい"_s};
}

void TestKana::everyWayTheRomajiIsMeant() {
    QFETCH(QString, typed);
    QFETCH(QStringList, kana);
    QStringList got;
    for (const kao::RomajiKana& reading : kao::romajiReadings(typed)) got << reading.kana;
    QCOMPARE(got, kana);
}

void TestKana::looseFormsMeet_data() {
    QTest::addColumn<QString>("one");
    QTest::addColumn<QString>("other");
    QTest::newRow("ー for う after o") << u"おはよー"_s << u"おはよう"_s;
    QTest::newRow("ー for お after o") << u"おはよー"_s << u"おはよお"_s;
    QTest::newRow("ー for い after e") << u"せんせー"_s << u"せんせい"_s;
    QTest::newRow("ー for a doubled vowel") << u"かわいー"_s << u"かわいい"_s;
    QTest::newRow("small kana") << u"やぁ"_s << u"やあ"_s;
    QTest::newRow("small kana lengthen too") << u"やぁ"_s << u"やー"_s;
    QTest::newRow("small tsu and ya") << u"きゃっ"_s << u"きやつ"_s;
    QTest::newRow("wave dash") << u"やだね〜"_s << u"やだねー"_s;
    QTest::newRow("full-width tilde, folded") << foldForSearch(u"やだね～") << u"やだねー"_s;
    QTest::newRow("wo as o") << u"てをふる"_s << u"ておふる"_s;
}

void TestKana::looseFormsMeet() {
    QFETCH(QString, one);
    QFETCH(QString, other);
    QCOMPARE(looseKana(one), looseKana(other));
    // A prefix folds to a prefix of the fold, so typing on never loses a match.
    for (qsizetype n = 1; n < one.size(); ++n)
        QVERIFY(looseKana(one).startsWith(looseKana(QStringView(one).left(n))));
}

void TestKana::fold_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("hiragana stays") << u"わらい"_qs << u"わらい"_qs;
    QTest::newRow("katakana") << u"ワライ"_qs << u"わらい"_qs;
    QTest::newRow("half-width katakana") << u"ﾜﾗｲ"_qs << u"わらい"_qs;
    QTest::newRow("half-width voiced mark joins") << u"ﾆｺﾆｺﾞ"_qs << u"にこにご"_qs;
    QTest::newRow("half-width semi-voiced") << u"ﾋﾟﾖ"_qs << u"ぴよ"_qs;
    QTest::newRow("long mark kept") << u"ラーメン"_qs << u"らーめん"_qs;
    QTest::newRow("half-width long mark") << u"ｽﾔｧｰ"_qs << u"すやぁー"_qs;
    QTest::newRow("vu and small ke") << u"ヴヵヶ"_qs << u"ゔゕゖ"_qs;
    QTest::newRow("full-width letters") << u"ＷＡＲＡＩ"_qs << u"warai"_qs;
    QTest::newRow("upper case") << u"Smile"_qs << u"smile"_qs;
    QTest::newRow("full-width brackets") << u"（＾▽＾）"_qs << u"(^▽^)"_qs;
    QTest::newRow("iteration marks") << u"ヽヾ"_qs << u"ゝゞ"_qs;
}

void TestKana::fold() {
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(foldForSearch(text), folded);
}

void TestKana::romaji_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kana");
    QTest::addColumn<QString>("pending");
    QTest::newRow("plain") << "warai" << u"わらい"_qs << "";
    QTest::newRow("shi") << "shikushiku" << u"しくしく"_qs << "";
    QTest::newRow("si") << "sikusiku" << u"しくしく"_qs << "";
    QTest::newRow("tsu") << "tsukareta" << u"つかれた"_qs << "";
    QTest::newRow("tu") << "tukareta" << u"つかれた"_qs << "";
    QTest::newRow("chi") << "chikara" << u"ちから"_qs << "";
    QTest::newRow("ti") << "tikara" << u"ちから"_qs << "";
    QTest::newRow("nn") << "konnnichiha" << u"こんにちは"_qs << "";
    QTest::newRow("nn before a vowel is ん then the vowel")
        << "konnichiha" << u"こんいちは"_qs << "";
    QTest::newRow("n apostrophe") << "kan'i" << u"かんい"_qs << "";
    QTest::newRow("n before a consonant") << "ganbare" << u"がんばれ"_qs << "";
    QTest::newRow("m before b") << "gambare" << u"がんばれ"_qs << "";
    QTest::newRow("m before p") << "kampai" << u"かんぱい"_qs << "";
    QTest::newRow("m before a vowel stays ma") << "mame" << u"まめ"_qs << "";
    QTest::newRow("ny is not ん") << "nyan" << u"にゃ"_qs << "n";
    QTest::newRow("small with x") << "xa" << u"ぁ"_qs << "";
    QTest::newRow("small with l") << "sayaxtu" << u"さやっ"_qs << "";
    QTest::newRow("small ya with l") << "kilya" << u"きゃ"_qs << "";
    QTest::newRow("small tsu ltsu") << "ltsu" << u"っ"_qs << "";
    QTest::newRow("doubled consonant") << "bikkuri" << u"びっくり"_qs << "";
    QTest::newRow("doubled before ch") << "matcha" << u"まっちゃ"_qs << "";
    QTest::newRow("doubled pp") << "nippon" << u"にっぽ"_qs << "n";
    QTest::newRow("long vowel as typed, dash") << "ra-men" << u"らーめ"_qs << "n";
    QTest::newRow("long vowel as typed, letters") << "raamenn" << u"らあめん"_qs << "";
    QTest::newRow("ky") << "kyun" << u"きゅ"_qs << "n";
    QTest::newRow("sha") << "shobon" << u"しょぼ"_qs << "n";
    QTest::newRow("ja and jya") << "jajya" << u"じゃじゃ"_qs << "";
    QTest::newRow("fu and hu") << "fuhu" << u"ふふ"_qs << "";
    QTest::newRow("wo") << "wo" << u"を"_qs << "";
    QTest::newRow("thi") << "thi-" << u"てぃー"_qs << "";
    QTest::newRow("pending consonant") << "war" << u"わ"_qs << "r";
    QTest::newRow("pending two letters") << "nekky" << u"ねっ"_qs << "ky";
    QTest::newRow("kana pass through") << u"わらi"_qs << u"わらい"_qs << "";
    QTest::newRow("symbols pass through") << "(^o^)" << u"(^お^)"_qs << "";
    QTest::newRow("letters starting nothing stay") << "qqx" << u"っq"_qs << "x";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestKana::romaji() {
    QFETCH(QString, typed);
    QFETCH(QString, kana);
    QFETCH(QString, pending);
    const kao::RomajiKana out = romajiToKana(typed);
    QCOMPARE(out.kana, kana);
    QCOMPARE(out.pending, pending);
}

void TestKana::pending_data() {
    QTest::addColumn<QString>("pending");
    QTest::addColumn<QStringList>("includes");
    QTest::addColumn<QStringList>("excludes");
    QTest::newRow("n may end as ん")
        << "n" << QStringList{u"な"_qs, u"にゃ"_qs, u"ん"_qs} << QStringList{u"っ"_qs};
    QTest::newRow("k may double") << "k" << QStringList{u"か"_qs, u"きょ"_qs, u"っ"_qs}
                                  << QStringList{u"さ"_qs};
    QTest::newRow("ky") << "ky" << QStringList{u"きゃ"_qs, u"きゅ"_qs}
                        << QStringList{u"か"_qs, u"っ"_qs};
    QTest::newRow("t covers ch and ts")
        << "t" << QStringList{u"ち"_qs, u"つ"_qs, u"ちゃ"_qs} << QStringList{};
    QTest::newRow("x small kana") << "x" << QStringList{u"ぁ"_qs, u"っ"_qs, u"ゃ"_qs}
                                  << QStringList{u"あ"_qs};
    QTest::newRow("none") << "" << QStringList{} << QStringList{u"あ"_qs};
}

void TestKana::pending() {
    QFETCH(QString, pending);
    QFETCH(QStringList, includes);
    QFETCH(QStringList, excludes);
    const QStringList kana = pendingKana(pending);
    for (const QString& k : includes) QVERIFY2(kana.contains(k), qPrintable(k));
    for (const QString& k : excludes) QVERIFY2(!kana.contains(k), qPrintable(k));
    if (pending.isEmpty()) QVERIFY(kana.isEmpty());
}

void TestKana::reading_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reading");
    QTest::newRow("romaji") << " Warai " << u"わらい"_qs;
    QTest::newRow("trailing n is ん") << "nyan" << u"にゃん"_qs;
    QTest::newRow("katakana") << u"ニコニコ"_qs << u"にこにこ"_qs;
    QTest::newRow("half-width") << u"ｼｮﾎﾞｰﾝ"_qs << u"しょぼーん"_qs;
    QTest::newRow("other letters kept") << "kak" << u"かk"_qs;
}

void TestKana::reading() {
    QFETCH(QString, typed);
    QFETCH(QString, reading);
    QCOMPARE(readingForm(typed), reading);
}

QTEST_GUILESS_MAIN(TestKana)
#include "tst_kana.moc"

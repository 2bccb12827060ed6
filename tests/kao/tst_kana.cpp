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
    void fromKana_data();
    void fromKana();
    void typedKeys_data();
    void typedKeys();
    void everyHiraganaHasLetters();
    void dictionaryReading_data();
    void dictionaryReading();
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
    QTest::newRow("iteration mark as the kana it repeats") << u"こゝろ"_s << u"こころ"_s;
    QTest::newRow("voiced iteration mark") << u"すゞめ"_s << u"すずめ"_s;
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
    QTest::newRow("hiragana stays") << u"わらい"_s << u"わらい"_s;
    QTest::newRow("katakana") << u"ワライ"_s << u"わらい"_s;
    QTest::newRow("half-width katakana") << u"ﾜﾗｲ"_s << u"わらい"_s;
    QTest::newRow("half-width voiced mark joins") << u"ﾆｺﾆｺﾞ"_s << u"にこにご"_s;
    QTest::newRow("half-width semi-voiced") << u"ﾋﾟﾖ"_s << u"ぴよ"_s;
    QTest::newRow("long mark kept") << u"ラーメン"_s << u"らーめん"_s;
    QTest::newRow("half-width long mark") << u"ｽﾔｧｰ"_s << u"すやぁー"_s;
    QTest::newRow("vu and small ke") << u"ヴヵヶ"_s << u"ゔゕゖ"_s;
    QTest::newRow("full-width letters") << u"ＷＡＲＡＩ"_s << u"warai"_s;
    QTest::newRow("upper case") << u"Smile"_s << u"smile"_s;
    QTest::newRow("full-width brackets") << u"（＾▽＾）"_s << u"(^▽^)"_s;
    QTest::newRow("iteration marks") << u"ヽヾ"_s << u"ゝゞ"_s;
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
    QTest::newRow("plain") << "warai" << u"わらい"_s << "";
    QTest::newRow("shi") << "shikushiku" << u"しくしく"_s << "";
    QTest::newRow("si") << "sikusiku" << u"しくしく"_s << "";
    QTest::newRow("tsu") << "tsukareta" << u"つかれた"_s << "";
    QTest::newRow("tu") << "tukareta" << u"つかれた"_s << "";
    QTest::newRow("chi") << "chikara" << u"ちから"_s << "";
    QTest::newRow("ti") << "tikara" << u"ちから"_s << "";
    QTest::newRow("nn") << "konnnichiha" << u"こんにちは"_s << "";
    QTest::newRow("nn before a vowel is ん then the vowel")
        << "konnichiha" << u"こんいちは"_s << "";
    QTest::newRow("n apostrophe") << "kan'i" << u"かんい"_s << "";
    QTest::newRow("n before a consonant") << "ganbare" << u"がんばれ"_s << "";
    QTest::newRow("m before b") << "gambare" << u"がんばれ"_s << "";
    QTest::newRow("m before p") << "kampai" << u"かんぱい"_s << "";
    QTest::newRow("m before a vowel stays ma") << "mame" << u"まめ"_s << "";
    QTest::newRow("ny is not ん") << "nyan" << u"にゃ"_s << "n";
    QTest::newRow("small with x") << "xa" << u"ぁ"_s << "";
    QTest::newRow("small with l") << "sayaxtu" << u"さやっ"_s << "";
    QTest::newRow("small ya with l") << "kilya" << u"きゃ"_s << "";
    QTest::newRow("small tsu ltsu") << "ltsu" << u"っ"_s << "";
    QTest::newRow("doubled consonant") << "bikkuri" << u"びっくり"_s << "";
    QTest::newRow("doubled before ch") << "matcha" << u"まっちゃ"_s << "";
    QTest::newRow("doubled pp") << "nippon" << u"にっぽ"_s << "n";
    QTest::newRow("long vowel as typed, dash") << "ra-men" << u"らーめ"_s << "n";
    QTest::newRow("long vowel as typed, letters") << "raamenn" << u"らあめん"_s << "";
    QTest::newRow("ky") << "kyun" << u"きゅ"_s << "n";
    QTest::newRow("sha") << "shobon" << u"しょぼ"_s << "n";
    QTest::newRow("ja and jya") << "jajya" << u"じゃじゃ"_s << "";
    QTest::newRow("fu and hu") << "fuhu" << u"ふふ"_s << "";
    QTest::newRow("wo") << "wo" << u"を"_s << "";
    QTest::newRow("thi") << "thi-" << u"てぃー"_s << "";
    QTest::newRow("pending consonant") << "war" << u"わ"_s << "r";
    QTest::newRow("pending two letters") << "nekky" << u"ねっ"_s << "ky";
    QTest::newRow("kana pass through") << u"わらi"_s << u"わらい"_s << "";
    QTest::newRow("symbols pass through") << "(^o^)" << u"(^お^)"_s << "";
    QTest::newRow("letters starting nothing stay") << "qqx" << u"っq"_s << "x";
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
        << "n" << QStringList{u"な"_s, u"にゃ"_s, u"ん"_s} << QStringList{u"っ"_s};
    QTest::newRow("k may double") << "k" << QStringList{u"か"_s, u"きょ"_s, u"っ"_s}
                                  << QStringList{u"さ"_s};
    QTest::newRow("ky") << "ky" << QStringList{u"きゃ"_s, u"きゅ"_s}
                        << QStringList{u"か"_s, u"っ"_s};
    QTest::newRow("t covers ch and ts")
        << "t" << QStringList{u"ち"_s, u"つ"_s, u"ちゃ"_s} << QStringList{};
    QTest::newRow("x small kana") << "x" << QStringList{u"ぁ"_s, u"っ"_s, u"ゃ"_s}
                                  << QStringList{u"あ"_s};
    QTest::newRow("none") << "" << QStringList{} << QStringList{u"あ"_s};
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
    QTest::newRow("romaji") << " Warai " << u"わらい"_s;
    QTest::newRow("trailing n is ん") << "nyan" << u"にゃん"_s;
    QTest::newRow("katakana") << u"ニコニコ"_s << u"にこにこ"_s;
    QTest::newRow("half-width") << u"ｼｮﾎﾞｰﾝ"_s << u"しょぼーん"_s;
    QTest::newRow("other letters kept") << "kak" << u"かk"_s;
}

void TestKana::reading() {
    QFETCH(QString, typed);
    QFETCH(QString, reading);
    QCOMPARE(readingForm(typed), reading);
}

void TestKana::fromKana_data() {
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("key");
    QTest::newRow("plain") << u"わらい"_s << "warai";
    QTest::newRow("shi chi tsu fu ji") << u"しちつふじ"_s << "shichitsufuji";
    QTest::newRow("ya yu yo after i-row") << u"きゃりゅうみょう"_s << "kyaryuumyou";
    QTest::newRow("sha cha ja") << u"しゃちゅじょ"_s << "shachujo";
    QTest::newRow("small tsu doubles") << u"びっくり"_s << "bikkuri";
    QTest::newRow("small tsu before chi") << u"まっちゃ"_s << "maccha";
    QTest::newRow("small tsu at the end") << u"あっ"_s << "axtu";
    QTest::newRow("small tsu before a vowel") << u"っあ"_s << "xtua";
    QTest::newRow("n before consonant") << u"こんにちは"_s << "konnichiha";
    QTest::newRow("n before vowel") << u"きんえん"_s << "kinnen";
    QTest::newRow("n before y") << u"こんやく"_s << "konnyaku";
    QTest::newRow("n at the end") << u"しょぼん"_s << "shobon";
    QTest::newRow("long vowel") << u"らーめん"_s << "ra-men";
    QTest::newRow("fa fi fe fo") << u"ふぁふぃふぇふぉ"_s << "fafifefo";
    QTest::newRow("thi dhi she je che") << u"てぃでぃしぇじぇちぇ"_s << "thidhishejeche";
    QTest::newRow("va vu") << u"ゔぁゔ"_s << "vavu";
    QTest::newRow("small kana alone") << u"ぁゃ"_s << "xaxya";
    QTest::newRow("di du wo") << u"ぢづを"_s << "diduwo";
    QTest::newRow("katakana") << u"ニコニコ"_s << "nikoniko";
    QTest::newRow("half-width katakana") << u"ﾆｺﾆｺ"_s << "nikoniko";
    QTest::newRow("voiced half-width") << u"ｶﾞｯﾂ"_s << "gattsu";
    QTest::newRow("ascii letters kept, lower case") << "Smile"
                                                    << "smile";
    QTest::newRow("full-width letters") << u"ｓｍｉｌｅ"_s << "smile";
    QTest::newRow("iteration marks spelled out") << u"こゝろすゞ"_s << "kokorosuzu";
    QTest::newRow("kanji: no key") << u"笑い"_s << "";
    QTest::newRow("digit: no key") << u"にこ2"_s << "";
    QTest::newRow("space: no key") << u"にこ にこ"_s << "";
    QTest::newRow("letters and kana: no key") << u"aあ"_s << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestKana::fromKana() {
    QFETCH(QString, reading);
    QFETCH(QString, key);
    QCOMPARE(kao::kanaToRomaji(reading), key);
}

void TestKana::typedKeys_data() {
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QStringList>("keys");
    // A small kana standing alone: as people write it first, then as the input method does.
    QTest::newRow("small tsu at the end") << u"ほっ"_s << QStringList{"hotsu", "hoxtu"};
    QTest::newRow("small tsu at the end, m") << u"むっ"_s << QStringList{"mutsu", "muxtu"};
    QTest::newRow("small vowel after a syllable") << u"はぁ"_s << QStringList{"haa", "haxa"};
    QTest::newRow("small tsu before a small vowel")
        << u"えっぇ"_s << QStringList{"etsue", "extuxe"};
    QTest::newRow("small kana alone") << u"ぁゃ"_s << QStringList{"aya", "xaxya"};
    QTest::newRow("n before a small vowel") << u"んぁ"_s << QStringList{"nna", "nxa"};
    QTest::newRow("katakana small") << u"ハァッ"_s << QStringList{"haatsu", "haxaxtu"};
    // Nothing stands alone: one key.
    QTest::newRow("small tsu doubling") << u"びっくり"_s << QStringList{"bikkuri"};
    QTest::newRow("digraphs") << u"きゃふぁ"_s << QStringList{"kyafa"};
    QTest::newRow("letters") << "Smile" << QStringList{"smile"};
    QTest::newRow("kanji: none") << u"笑い"_s << QStringList{};
}

void TestKana::typedKeys() {
    QFETCH(QString, reading);
    QFETCH(QStringList, keys);
    QCOMPARE(kao::typedKeys(reading), keys);
}

void TestKana::everyHiraganaHasLetters() {
    for (char16_t c = u'ぁ'; c <= u'ゖ'; ++c) {
        const QString key = kao::kanaToRomaji(QString(QChar(c)));
        QVERIFY2(!key.isEmpty(), qPrintable(QString(QChar(c))));
        for (QChar k : key) QVERIFY(k >= QLatin1Char('a') && k <= QLatin1Char('z'));
    }
}

void TestKana::dictionaryReading_data() {
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("hiragana");
    QTest::newRow("hiragana") << u"わらい"_s << u"わらい"_s;
    QTest::newRow("katakana with long vowel") << u"ラーメン"_s << u"らーめん"_s;
    QTest::newRow("half-width voiced") << u"ﾊﾞﾝｻﾞｲ"_s << u"ばんざい"_s;
    QTest::newRow("ヴ and small ヶ") << u"ヴヶ"_s << u"ゔゖ"_s;
    QTest::newRow("iteration mark") << u"こゝろ"_s << u"こころ"_s;
    QTest::newRow("katakana iteration mark") << u"コヽロ"_s << u"こころ"_s;
    QTest::newRow("voiced iteration mark") << u"すゞ"_s << u"すず"_s;
    QTest::newRow("katakana voiced mark after a voiced kana") << u"ブヾ"_s << u"ぶぶ"_s;
    QTest::newRow("plain mark after a voiced kana") << u"ぶゝ"_s << u"ぶふ"_s;
    QTest::newRow("marks one after another") << u"あゝゝ"_s << u"あああ"_s;
    QTest::newRow("mark with nothing before: none") << u"ゝ"_s << "";
    QTest::newRow("voiced mark after a vowel: none") << u"あゞ"_s << "";
    QTest::newRow("kanji: none") << u"笑顔"_s << "";
    QTest::newRow("letters: none") << "smile"
                                   << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestKana::dictionaryReading() {
    QFETCH(QString, reading);
    QFETCH(QString, hiragana);
    QCOMPARE(kao::dictionaryReading(reading), hiragana);
}
QTEST_GUILESS_MAIN(TestKana)
#include "tst_kana.moc"

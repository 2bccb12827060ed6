// SPDX-License-Identifier: MIT
#include <QTest>

#include "kao/faceindex.h"
#include "kao/facelibrary.h"
#include "kao/searchlexicon.h"

using namespace Qt::StringLiterals;

using kao::FaceIndex;
using kao::FaceLibrary;
using kao::FaceUse;
using kao::FaceUses;
using kao::MatchRank;

Q_DECLARE_METATYPE(MatchRank)

namespace {

// A small library whose readings overlap the way real ones do: わら is a prefix of わらい,
// and (^_^;) is found by its characters only.
const char kLibrary[] =
    "# fixture\n"
    "[笑う]\n"
    "(^o^)\tわらい にこにこ\tsmile happy\n"
    "(≧▽≦)\tおおわらい\tlaugh\n"
    "(´∀｀)ｗ\tわら\tlol\n"
    "(^_^)\tえがお\tsmile\n"
    "[泣く]\n"
    "(;_;)\tなく なみだ\tcry tears\n"
    "(TдT)\tなみだめ\tcry\n"
    "[動物]\n"
    "(=^・^=)\tねこ にゃー\tcat\n"
    "ʕ•ᴥ•ʔ\tくま\tbear\n"
    "@ミ\tかたつむり\tsnail\n"
    "(^_^;)\tあせ\tsweat\n";

FaceIndex fixtureIndex() {
    FaceIndex index;
    index.addLibrary(FaceLibrary::parse(kLibrary));
    return index;
}

// Faces for the ways people search: kanji, endings, synonyms, romaji as typed, several
// words. Categories are named as the shipped library names them.
const char kWordsLibrary[] =
    "[笑う・嬉しい]\n"
    "(^o^)\tわらい にこにこ\tsmile\n"
    "(≧▽≦)\tおおわらい\tlaugh\n"
    "(*^^*)\tにこにこ うれしい\thappy\n"
    "(^^)v\tうれしい\thappy victory\n"
    "[泣く・悲しい]\n"
    "(;_;)\tなく なみだ\tcry tears\n"
    "(T^T)\tそわそわ\tnervous\n"
    "(TT)\tしくしく\tsob\n"
    "[驚く]\n"
    "(゜o゜)\tびっくり\tsurprise\n"
    "((((；゜Д゜)))\tこわい\tfear\n"
    "(ﾟдﾟ)\tびっくりした\tshock\n"
    "[挨拶]\n"
    "(^_^)/\tこんにちは\thello\n"
    "(^-^)ゞ\tりょうかい\tok\n"
    "(｀Д´)\tおこる\tangry\n"
    "m(_ _)m\tごめんなさい\tsorry\n"
    "(人´∀`)\tありがとう\tthanks\n"
    "d(^_^)b\tぐっど\tthumbs_up\n"
    "(^_^)/□☆□\\(^_^)\tかんぱい\tcheers\n"
    "(^o^)ﾉ\tおはよう\tmorning\n"
    "ヽ(´ー｀)\tやあ\thi\n"
    "[眠い・疲れた]\n"
    "(-_-)zzz\tおやすみ ねむい\tsleep\n"
    "[動物]\n"
    "(=^・^=)\tねこ\tcat\n"
    "(=^ω^=)\tねこ うれしい\tcat happy\n"
    "(=-ω-=)\tねこ ねむい\tcat sleepy\n"
    "U・ᴥ・U\tいぬ\tdog\n";

const char kWordsLexicon[] =
    "# fixture\n"
    "笑\tわらい おおわらい\n"
    "猫\tねこ\n"
    "嬉しい\tうれしい\n"
    "嬉\tうれしい\n"
    "kitty\tcat\n"
    "thank you\tthanks\n"
    "scared\tfear\n"
    "ぴえん\tなく\n";

FaceIndex wordsIndex() {
    FaceIndex index;
    index.setLexicon(
        std::make_shared<const kao::SearchLexicon>(kao::SearchLexicon::parse(kWordsLexicon)));
    index.addLibrary(FaceLibrary::parse(kWordsLibrary));
    return index;
}

QStringList facesOf(const FaceIndex& index, const QList<kao::SearchHit>& hits) {
    QStringList out;
    for (const kao::SearchHit& hit : hits) out << index.face(hit.entry);
    return out;
}

}  // namespace

class TestFaceIndex final : public QObject {
    Q_OBJECT
  private slots:
    void search_data();
    void search();
    void firstRank_data();
    void firstRank();
    void usageOrdersWithinRank();
    void wordsPeopleSearchWith_data();
    void wordsPeopleSearchWith();
    void alikeFacesLeaveRoomOnTheFirstPage();
    void lexiconSkipsBadLines_data();
    void lexiconSkipsBadLines();
    void userReadingsJoinLibraryFace();
    void parseSkipsBadLines_data();
    void parseSkipsBadLines();
    void tagPhrases_data();
    void tagPhrases();
    void libraryKeepsEachFaceWithItsWords_data();
    void libraryKeepsEachFaceWithItsWords();
    void wordsAddedLaterStayWithTheirEntry();
    void everyFaceIsFoundAgain();
};

void TestFaceIndex::search_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("faces");
    // Exact reading first, then prefix, then the rest, each in library order.
    QTest::newRow("romaji, exact before prefix")
        << "wara" << QStringList{u"(´∀｀)ｗ"_s, u"(^o^)"_s};
    QTest::newRow("hiragana") << u"わら"_s << QStringList{u"(´∀｀)ｗ"_s, u"(^o^)"_s};
    QTest::newRow("katakana") << u"ワラ"_s << QStringList{u"(´∀｀)ｗ"_s, u"(^o^)"_s};
    QTest::newRow("half-width katakana") << u"ﾜﾗ"_s << QStringList{u"(´∀｀)ｗ"_s, u"(^o^)"_s};
    QTest::newRow("full-width romaji") << u"ｗａｒａ"_s << QStringList{u"(´∀｀)ｗ"_s, u"(^o^)"_s};
    QTest::newRow("exact then prefix") << "namida" << QStringList{u"(;_;)"_s, u"(TдT)"_s};
    QTest::newRow("pending consonant narrows") << "namidam" << QStringList{u"(TдT)"_s};
    QTest::newRow("pending n") << "nyan" << QStringList{};
    QTest::newRow("only a pending letter, first readings first")
        << "n" << QStringList{u"(;_;)"_s, u"(TдT)"_s, u"(=^・^=)"_s, u"(^o^)"_s};
    QTest::newRow("tag exact") << "cat" << QStringList{u"(=^・^=)"_s, u"@ミ"_s};
    QTest::newRow("tag prefix") << "SMI" << QStringList{u"(^o^)"_s, u"(^_^)"_s};
    QTest::newRow("tag word prefix") << "tea" << QStringList{u"(;_;)"_s};
    QTest::newRow("face characters") << "^_^" << QStringList{u"(^_^)"_s, u"(^_^;)"_s};
    QTest::newRow("face characters, full width")
        << u"＾＿＾"_s << QStringList{u"(^_^)"_s, u"(^_^;)"_s};
    QTest::newRow("every word must match") << "cry tears" << QStringList{u"(;_;)"_s};
    QTest::newRow("no match") << "zzzz" << QStringList{};
    QTest::newRow("empty finds nothing") << "  " << QStringList{};
}

void TestFaceIndex::search() {
    QFETCH(QString, query);
    QFETCH(QStringList, faces);
    const FaceIndex index = fixtureIndex();
    QCOMPARE(facesOf(index, index.search(query)), faces);
}

void TestFaceIndex::firstRank_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<MatchRank>("rank");
    QTest::newRow("exact reading") << "warai" << MatchRank::Exact;
    QTest::newRow("prefix reading") << "war" << MatchRank::Prefix;
    QTest::newRow("two letters: readings after tags") << "wa" << MatchRank::Longer;
    QTest::newRow("exact tag") << "bear" << MatchRank::Exact;
    QTest::newRow("face only") << u"ᴥ"_s << MatchRank::Other;
}

void TestFaceIndex::firstRank() {
    QFETCH(QString, query);
    QFETCH(MatchRank, rank);
    const FaceIndex index = fixtureIndex();
    const QList<kao::SearchHit> hits = index.search(query);
    QVERIFY(!hits.isEmpty());
    QCOMPARE(hits.first().rank, rank);
}

void TestFaceIndex::usageOrdersWithinRank() {
    const FaceIndex index = fixtureIndex();
    FaceUses uses;
    QCOMPARE(facesOf(index, index.search(u"na"_s, uses)), (QStringList{u"(;_;)"_s, u"(TдT)"_s}));
    // Sent more often beats library order; equal counts go by the later send.
    uses.insert(u"(TдT)"_s, FaceUse{1, 5});
    QCOMPARE(facesOf(index, index.search(u"na"_s, uses)), (QStringList{u"(TдT)"_s, u"(;_;)"_s}));
    uses.insert(u"(;_;)"_s, FaceUse{1, 2});
    QCOMPARE(facesOf(index, index.search(u"na"_s, uses)), (QStringList{u"(;_;)"_s, u"(TдT)"_s}));
    uses.insert(u"(TдT)"_s, FaceUse{3, 9});
    QCOMPARE(facesOf(index, index.search(u"na"_s, uses)), (QStringList{u"(TдT)"_s, u"(;_;)"_s}));
    // Use never lifts a face over a better rank: なく is exact for (;_;) whatever was sent.
    QCOMPARE(facesOf(index, index.search(u"naku"_s, uses)), (QStringList{u"(;_;)"_s}));
    uses.insert(u"(TдT)"_s, FaceUse{50, 0});
    QCOMPARE(facesOf(index, index.search(u"namida"_s, uses)),
             (QStringList{u"(;_;)"_s, u"(TдT)"_s}));
}

void TestFaceIndex::wordsPeopleSearchWith_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("faces");
    const QStringList cats{u"(=^・^=)"_s, u"(=^ω^=)"_s, u"(=-ω-=)"_s};
    // Kanji, through the lexicon and by the category's name.
    // 笑 begins the category 笑う: its other faces follow the readings the lexicon gives.
    QTest::newRow("kanji to readings")
        << u"笑"_s << QStringList{u"(^o^)"_s, u"(≧▽≦)"_s, u"(*^^*)"_s, u"(^^)v"_s};
    QTest::newRow("kanji animal") << u"猫"_s << cats;
    QTest::newRow("kanji with its ending")
        << u"嬉しかった"_s << QStringList{u"(^^)v"_s, u"(*^^*)"_s, u"(=^ω^=)"_s};
    QTest::newRow("category by its kanji")
        << u"動物"_s << QStringList{u"(=^・^=)"_s, u"(=^ω^=)"_s, u"(=-ω-=)"_s, u"U・ᴥ・U"_s};
    QTest::newRow("category by one of its words")
        << u"悲しい"_s << QStringList{u"(;_;)"_s, u"(T^T)"_s, u"(TT)"_s};
    QTest::newRow("kana word of the lexicon") << u"ピエン"_s << QStringList{u"(;_;)"_s};
    // Longer than the reading: endings, and exact and prefix matches stay above.
    QTest::newRow("しました") << u"びっくりしました"_s << QStringList{u"(゜o゜)"_s, u"(ﾟдﾟ)"_s};
    QTest::newRow("なさい, romaji") << "oyasuminasai" << QStringList{u"(-_-)zzz"_s};
    QTest::newRow("exact above longer")
        << u"びっくりした"_s << QStringList{u"(ﾟдﾟ)"_s, u"(゜o゜)"_s};
    QTest::newRow("prefix above longer")
        << u"びっくりし"_s << QStringList{u"(ﾟдﾟ)"_s, u"(゜o゜)"_s};
    QTest::newRow("-ing") << "crying" << QStringList{u"(;_;)"_s};
    QTest::newRow("-ed") << "surprised" << QStringList{u"(゜o゜)"_s};
    QTest::newRow("-s") << "cats" << cats;
    QTest::newRow("-ies to -y, then the lexicon") << "kitties" << cats;
    // English synonyms.
    QTest::newRow("synonym") << "kitty" << cats;
    QTest::newRow("synonym of two words") << "Thank You" << QStringList{u"(人´∀`)"_s};
    QTest::newRow("synonym, typed on the way") << "scar" << QStringList{u"((((；゜Д゜)))"_s};
    // Romaji and kana as people type them.
    QTest::newRow("nn before a vowel, wa for は") << "konnichiwa" << QStringList{u"(^_^)/"_s};
    QTest::newRow("nn before a vowel, ha") << "konnichiha" << QStringList{u"(^_^)/"_s};
    QTest::newRow("わ for は in kana") << u"こんにちわ"_s << QStringList{u"(^_^)/"_s};
    QTest::newRow("nn as ん and な") << "gomennasai" << QStringList{u"m(_ _)m"_s};
    QTest::newRow("m before p") << "kampai" << QStringList{u"(^_^)/□☆□\\(^_^)"_s};
    QTest::newRow("ー for its vowel") << u"おはよー"_s << QStringList{u"(^o^)ﾉ"_s};
    QTest::newRow("- for its vowel, romaji") << "ohayo-" << QStringList{u"(^o^)ﾉ"_s};
    QTest::newRow("small kana") << u"やぁ"_s << QStringList{u"ヽ(´ー｀)"_s};
    QTest::newRow("wave dash") << u"やあ～"_s << QStringList{u"ヽ(´ー｀)"_s};
    // Two letters: English first.
    QTest::newRow("ok is not お and a k") << "ok" << QStringList{u"(^-^)ゞ"_s};
    QTest::newRow("so: the tag, then the reading")
        << "so" << QStringList{u"(TT)"_s, u"m(_ _)m"_s, u"(T^T)"_s};
    // Several words: each must match, in readings, tags or the category.
    QTest::newRow("two tags") << "happy cat" << QStringList{u"(=^ω^=)"_s};
    QTest::newRow("two readings") << u"ねこ ねむい"_s << QStringList{u"(=-ω-=)"_s};
    QTest::newRow("kana and kanji") << u"ねこ 嬉しい"_s << QStringList{u"(=^ω^=)"_s};
    QTest::newRow("a word and a category, first readings first")
        << u"にこにこ 笑う"_s << QStringList{u"(*^^*)"_s, u"(^o^)"_s};
    QTest::newRow("a tag's phrase") << "thumbs up" << QStringList{u"d(^_^)b"_s};
    QTest::newRow("a word inside a tag's phrase") << "up" << QStringList{u"d(^_^)b"_s};
    QTest::newRow("one word missing finds nothing") << "happy dog" << QStringList{};
    QTest::newRow("two readings no face has both") << u"ねこ いぬ"_s << QStringList{};
    // First readings first.
    QTest::newRow("first reading before a later one")
        << "ureshii" << QStringList{u"(^^)v"_s, u"(*^^*)"_s, u"(=^ω^=)"_s};
}

void TestFaceIndex::wordsPeopleSearchWith() {
    QFETCH(QString, query);
    QFETCH(QStringList, faces);
    const FaceIndex index = wordsIndex();
    QCOMPARE(facesOf(index, index.search(query)), faces);
}

void TestFaceIndex::alikeFacesLeaveRoomOnTheFirstPage() {
    QByteArray text = "[動物]\n";
    for (int i = 0; i < 12; ++i) text += "(・" + QByteArray::number(i) + "・)\tぴよ\tchick\n";
    text += "(・8・)ﾉ\tぴよ\tchick hello\n(・e・)\tぴよぴよ\tchick\n";
    FaceIndex index;
    index.addLibrary(FaceLibrary::parse(text));
    const QStringList found = facesOf(index, index.search(u"piyo"_s));
    QCOMPARE(found.size(), 14);
    // Two of the twelve alike, then the others; the rest after them.
    QCOMPARE(found.mid(0, 4),
             (QStringList{u"(・0・)"_s, u"(・1・)"_s, u"(・8・)ﾉ"_s, u"(・e・)"_s}));
    QCOMPARE(found.at(4), u"(・2・)"_s);
    // A face the user sent is never held back.
    FaceUses uses;
    uses.insert(u"(・7・)"_s, FaceUse{1, 0});
    QCOMPARE(facesOf(index, index.search(u"piyo"_s, uses)).mid(0, 3),
             (QStringList{u"(・7・)"_s, u"(・0・)"_s, u"(・8・)ﾉ"_s}));
}

void TestFaceIndex::lexiconSkipsBadLines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("spellings");
    QTest::addColumn<int>("problems");
    QTest::newRow("good, folded, sorted") << QByteArray("# c\r\nネコ\tねこ\r\nKitty\tcat\r\n")
                                          << QStringList{u"kitty"_s, u"ねこ"_s} << 0;
    QTest::newRow("no words") << QByteArray("猫\t\n猫\n") << QStringList{} << 2;
    QTest::newRow("seen before") << QByteArray("猫\tねこ\nねこ\tcat\n猫\tにゃー\n")
                                 << QStringList{u"ねこ"_s, u"猫"_s} << 1;
    QTest::newRow("control character, extra field")
        << QByteArray("猫\x1b\tねこ\n犬\tいぬ\tdog\n") << QStringList{} << 2;
}

void TestFaceIndex::lexiconSkipsBadLines() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, spellings);
    QFETCH(int, problems);
    QStringList found;
    const kao::SearchLexicon lexicon = kao::SearchLexicon::parse(text, &found);
    QStringList parsed;
    for (const kao::SearchLexicon::Entry& entry : lexicon.entries()) parsed << entry.spelling;
    QCOMPARE(parsed, spellings);
    QCOMPARE(found.size(), problems);
}

void TestFaceIndex::userReadingsJoinLibraryFace() {
    FaceIndex index;
    // The user's own faces come first, so they lead their rank before any library face.
    const int own = index.add(u"(￣▽￣)"_s, {u"Doya"_s, u"ドヤ"_s});
    QCOMPARE(index.readings(own), QStringList{u"どや"_s});
    index.addLibrary(FaceLibrary::parse(kLibrary));
    const int slot = index.add(u"(^o^)"_s, {u"ばんざい"_s});
    QCOMPARE(index.find(u"(^o^)"_s), slot);
    QCOMPARE(index.readings(slot), (QStringList{u"わらい"_s, u"にこにこ"_s, u"ばんざい"_s}));
    QCOMPARE(facesOf(index, index.search(u"banzai"_s)), QStringList{u"(^o^)"_s});
    QCOMPARE(facesOf(index, index.search(u"doya"_s)), QStringList{u"(￣▽￣)"_s});
    QCOMPARE(index.add(QString(), {u"x"_s}), -1);
}

void TestFaceIndex::parseSkipsBadLines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("faces");
    QTest::addColumn<int>("problems");
    QTest::newRow("good, CRLF") << QByteArray("[a]\r\n(^^)\tにこ\tsmile\r\n")
                                << QStringList{u"(^^)"_s} << 0;
    QTest::newRow("tags optional")
        << QByteArray("[a]\n(^^)\tにこ\n") << QStringList{u"(^^)"_s} << 0;
    QTest::newRow("before a category") << QByteArray("(^^)\tにこ\n[a]\n") << QStringList{} << 1;
    QTest::newRow("no reading") << QByteArray("[a]\n(^^)\t\tsmile\n(;_;)\n") << QStringList{} << 2;
    QTest::newRow("duplicate") << QByteArray("[a]\n(^^)\tにこ\n[b]\n(^^)\tえがお\n")
                               << QStringList{u"(^^)"_s} << 1;
    QTest::newRow("control character") << QByteArray("[a]\n(^\x1b^)\tにこ\n") << QStringList{} << 1;
    QTest::newRow("extra field") << QByteArray("[a]\n(^^)\tにこ\tsmile\tx\n") << QStringList{} << 1;
}

void TestFaceIndex::parseSkipsBadLines() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, faces);
    QFETCH(int, problems);
    QStringList found;
    const FaceLibrary library = FaceLibrary::parse(text, &found);
    QStringList parsed;
    for (int i = 0; i < library.size(); ++i) parsed << library.at(i).face;
    QCOMPARE(parsed, faces);
    QCOMPARE(found.size(), problems);
}

void TestFaceIndex::tagPhrases_data() {
    QTest::addColumn<QByteArray>("tags");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("words") << QByteArray("good ok") << QStringList{u"good"_s, u"ok"_s};
    QTest::newRow("a phrase among words")
        << QByteArray("good thumbs_up ok") << QStringList{u"good"_s, u"thumbs up"_s, u"ok"_s};
    QTest::newRow("three words") << QByteArray("here_it_comes") << QStringList{u"here it comes"_s};
    QTest::newRow("stray joiners")
        << QByteArray("_thumbs__up_ _ __") << QStringList{u"thumbs up"_s};
}

// A phrase is one tag, kept once however many faces carry it.
void TestFaceIndex::tagPhrases() {
    QFETCH(QByteArray, tags);
    QFETCH(QStringList, expected);
    const QByteArray line = "(b)\tぐっど\t" + tags + "\n";
    QStringList problems;
    const FaceLibrary library =
        FaceLibrary::parse("[a]\n" + line + "(d)\tぐっど\t" + tags, &problems);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    QCOMPARE(library.size(), 2);
    QCOMPARE(library.at(0).tags, expected);
    QCOMPARE(library.at(1).tags, expected);
    QCOMPARE(library.wordCount(), 1 + expected.size());
}

void TestFaceIndex::libraryKeepsEachFaceWithItsWords_data() {
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("face");
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<int>("category");
    QTest::newRow("first") << 0 << u"(^o^)"_s << QStringList{u"わらい"_s, u"にこにこ"_s}
                           << QStringList{u"smile"_s, u"happy"_s} << 0;
    QTest::newRow("a tag shared with the first")
        << 3 << u"(^_^)"_s << QStringList{u"えがお"_s} << QStringList{u"smile"_s} << 0;
    QTest::newRow("a later category")
        << 5 << u"(TдT)"_s << QStringList{u"なみだめ"_s} << QStringList{u"cry"_s} << 1;
    QTest::newRow("last") << 9 << u"(^_^;)"_s << QStringList{u"あせ"_s} << QStringList{u"sweat"_s}
                          << 2;
}

void TestFaceIndex::libraryKeepsEachFaceWithItsWords() {
    QFETCH(int, at);
    QFETCH(QString, face);
    QFETCH(QStringList, readings);
    QFETCH(QStringList, tags);
    QFETCH(int, category);
    const FaceLibrary library = FaceLibrary::parse(kLibrary);
    QCOMPARE(library.size(), 10);
    const kao::LibraryFace got = library.at(at);
    QCOMPARE(got.face, face);
    QCOMPARE(library.faceText(at), face);
    QCOMPARE(got.readings, readings);
    QCOMPARE(got.tags, tags);
    QCOMPARE(got.category, category);
    QCOMPARE(library.category(at), category);

    const FaceIndex index = fixtureIndex();
    QCOMPARE(index.find(face), at);
    QCOMPARE(index.readings(at), readings);
    QCOMPARE(index.category(at), category);
}

void TestFaceIndex::wordsAddedLaterStayWithTheirEntry() {
    FaceIndex index;
    const int first = index.add(u"(^o^)"_s, {u"waRai"_s}, {u"Smile"_s});
    const int second = index.add(u"(;_;)"_s, {u"なく"_s}, {u"cry"_s});
    // The first entry's words are no longer the last ones kept when it gets more.
    QCOMPARE(index.add(u"(^o^)"_s, {u"にこにこ"_s, u"わらい"_s}, {u"happy"_s}), first);
    index.add(u"(;_;)"_s, {u"なみだ"_s});
    QCOMPARE(index.readings(first), (QStringList{u"わらい"_s, u"にこにこ"_s}));
    QCOMPARE(index.readings(second), (QStringList{u"なく"_s, u"なみだ"_s}));
    QCOMPARE(facesOf(index, index.search(u"smile"_s)), QStringList{u"(^o^)"_s});
    QCOMPARE(facesOf(index, index.search(u"happy"_s)), QStringList{u"(^o^)"_s});
    QCOMPARE(facesOf(index, index.search(u"cry"_s)), QStringList{u"(;_;)"_s});
    QCOMPARE(facesOf(index, index.search(u"namida"_s)), QStringList{u"(;_;)"_s});
    QCOMPARE(index.category(first), -1);
}

void TestFaceIndex::everyFaceIsFoundAgain() {
    FaceIndex index;
    for (int i = 0; i < 500; ++i)
        QCOMPARE(index.add(QStringLiteral("(%1)").arg(i), {u"かお"_s}), i);
    index.squeeze();
    for (int i = 0; i < 500; ++i) QCOMPARE(index.find(QStringLiteral("(%1)").arg(i)), i);
    QCOMPARE(index.find(u"(500)"_s), -1);
    QCOMPARE(index.find(QString()), -1);
    QCOMPARE(index.search(u"kao"_s).size(), 500);
}

QTEST_GUILESS_MAIN(TestFaceIndex)
#include "tst_faceindex.moc"

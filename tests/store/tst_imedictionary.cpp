// SPDX-License-Identifier: MIT
#include <QFile>
#include <QTest>

#include "store/files/faceimport.h"
#include "store/ime/imedictionary.h"
#include "store/user/userreadings.h"

using namespace Qt::StringLiterals;

using store::FaceReadings;
using store::FaceReadingsList;

namespace {

// Checks the texts written for input methods and the plain face list, byte for byte against golden
// files and with small cases for single rules. The dictionary writers file a face under hiragana
// and the quick phrase writer under Latin letters, so readings that cannot be converted are left
// out there. The face list keeps readings as they are, and it is read back through the import
// parser to show that nothing is lost. One sample list feeds the golden comparisons, so a change
// to it calls for new golden files.
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", name);
    return file.readAll();
}

// Spaces at both ends, a backslash, double quotes, katakana and kanji readings, readings only
// the quick phrase can take, faces code page 932 cannot hold and a face without a reading.
FaceReadingsList sampleFaces() {
    return {
        {u"(^o^)"_s, {u"わらい"_s, u"ニコニコ"_s}},
        {u" (^_^) "_s, {u"にこにこ"_s}},
        {u"\\(^o^)/"_s, {u"きゃん"_s}},
        {u"(´･ω･`)"_s, {u"しょぼん"_s}},
        {u"ʕ•ᴥ•ʔ"_s, {u"くま"_s}},
        {u"(\"ﾟдﾟ\")"_s, {u"quote"_s, u"びっくり"_s}},
        {u"ᕕ( ᐛ )ᕗ"_s, {u"らーめん"_s}},
        {u"(-_-)zzz"_s, {u"眠い"_s, u"ねむい"_s}},
        {u"(;_;)"_s, {}},
    };
}

}  // namespace

class TestImeDictionary final : public QObject {
    Q_OBJECT
  private slots:
    void quickPhraseValue_data();
    void quickPhraseValue();
    void goldenFiles_data();
    void goldenFiles();
    void duplicatesWrittenOnce();
    void iterationMarksAreTyped_data();
    void iterationMarksAreTyped();
    void faceListRoundTrip_data();
    void faceListRoundTrip();
};

void TestImeDictionary::quickPhraseValue_data() {
    QTest::addColumn<QString>("face");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("plain") << "(^o^)" << QByteArray("\"(^o^)\"");
    QTest::newRow("spaces kept inside quotes") << " (^_^) " << QByteArray("\" (^_^) \"");
    QTest::newRow("backslash") << "\\(^o^)/" << QByteArray("\"\\\\(^o^)/\"");
    QTest::newRow("quote") << "(\"_\")" << QByteArray("\"(\\\"_\\\")\"");
    // Both characters need a backslash, and the order of escaping matters. Quotes first and
    // backslashes second would double the backslash just added for the quote and leave the quote
    // bare.
    QTest::newRow("backslash before quote") << "\\\"" << QByteArray("\"\\\\\\\"\"");
    // An entry is one line of the quick phrase file, so a newline inside the value would break it
    // in two. Both characters vanish without a space in their place.
    QTest::newRow("newline and tab dropped") << "(^\n_\t^)" << QByteArray("\"(^_^)\"");
    QTest::newRow("utf-8") << u"ʕ•ᴥ•ʔ"_s << u"\"ʕ•ᴥ•ʔ\""_s.toUtf8();
}

void TestImeDictionary::quickPhraseValue() {
    QFETCH(QString, face);
    QFETCH(QByteArray, value);
    QCOMPARE(store::quickPhraseValue(face), value);
}

void TestImeDictionary::goldenFiles_data() {
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("golden");
    const FaceReadingsList faces = sampleFaces();
    QTest::newRow("quick phrase") << store::quickPhraseText(faces) << fixture("quickphrase.mb");
    QTest::newRow("mozc") << store::mozcDictionaryText(faces) << fixture("mozc.txt");
    QTest::newRow("ms-ime utf-16") << store::msImeDictionaryText(faces) << fixture("msime.txt");
    QTest::newRow("face list") << store::faceListText(faces) << fixture("facelist.txt");
}

void TestImeDictionary::goldenFiles() {
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, golden);
    // Compares raw bytes, so the encoding, the line ends and the order of entries count as well as
    // the text.
    QCOMPARE(written, golden);
}

void TestImeDictionary::duplicatesWrittenOnce() {
    // The same reading in two scripts is one entry, and so is a face listed twice.
    const FaceReadingsList faces = {{"(^o^)", {u"わらい"_s, u"ワライ"_s}},
                                    {"(^o^)", {u"わらい"_s}},
                                    {"   ", {u"から"_s}},
                                    {"", {u"から"_s}}};
    // Five readings come down to one entry: ワライ and the second わらい repeat the first, and the faces
    // that are blank or empty are not written.
    QCOMPARE(store::quickPhraseText(faces), QByteArray("warai \"(^o^)\"\n"));
    QCOMPARE(store::mozcDictionaryText(faces), u"わらい\t(^o^)\t顔文字\n"_s.toUtf8());
    // The count must follow the same rules as the writers, so it matches the single line above.
    QCOMPARE(store::dictionaryEntryCount(faces), 1);
}

// A reading the user typed with an iteration mark, as it is stored, is filed under the kana
// typed for it, as the search finds it.
void TestImeDictionary::iterationMarksAreTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QByteArray>("key");
    // ヽ repeats the kana before it, so コヽロ is read as ココロ and filed as こころ.
    QTest::newRow("katakana ヽ") << u"コヽロ"_s << u"こころ"_s << QByteArray("kokoro");
    // ゞ repeats the kana before it with voicing: after す it stands for ず.
    QTest::newRow("hiragana ゞ") << u"すゞめ"_s << u"すずめ"_s << QByteArray("suzume");
    // The empty reading and key tell the test to expect no entry at all.
    QTest::newRow("a mark that repeats nothing: left out") << u"ヽ"_s << QString() << QByteArray();
}

void TestImeDictionary::iterationMarksAreTyped() {
    QFETCH(QString, typed);
    QFETCH(QString, reading);
    QFETCH(QByteArray, key);
    // The face holds a ヽ too, which must reach the output untouched: marks are resolved in
    // readings, not in faces.
    const FaceReadingsList faces = {{u"ヽ(°▽°)ノ"_s, store::readingsFromInput(typed)}};
    // Even a lone mark is stored as a reading, so it is the writers that leave it out, not the
    // input step.
    QCOMPARE(faces.first().readings.size(), 1);
    const bool filed = !reading.isEmpty();
    QCOMPARE(store::mozcDictionaryText(faces),
             filed ? (reading + u"\tヽ(°▽°)ノ\t顔文字\n"_s).toUtf8() : QByteArray());
    QCOMPARE(store::quickPhraseText(faces),
             filed ? key + " " + store::quickPhraseValue(faces.first().face) + "\n" : QByteArray());
    QCOMPARE(store::dictionaryEntryCount(faces), filed ? 1 : 0);
}

void TestImeDictionary::faceListRoundTrip_data() {
    QTest::addColumn<FaceReadingsList>("faces");
    // Only the mark of the file itself may be stripped on reading. Were the face's own mark lost
    // as well, the two faces would become equal and merge into one.
    QTest::newRow("first face begins with a byte order mark")
        << FaceReadingsList{{u"\uFEFF(^^)"_s, {u"びおーえむ"_s}}, {"(^^)", {}}};
    // Katakana, kanji and Latin readings must come back as typed, though the dictionaries convert
    // them or leave them out.
    QTest::newRow("sample") << FaceReadingsList{
        {u"(^o^)"_s, {u"わらい"_s, u"ニコニコ"_s}},
        {u" (^_^) "_s, {u"にこにこ"_s}},
        {u"(\"ﾟдﾟ\")"_s, {u"quote"_s, u"眠い"_s}},
        {u"(;_;)"_s, {}},
    };
    // Faces code page 932 has no form for: what a face file would turn into "?".
    QTest::newRow("beyond code page 932") << FaceReadingsList{
        {u"ʕ•ᴥ•ʔ"_s, {u"くま"_s}},
        {u"ᕕ( ᐛ )ᕗ"_s, {}},
        {u"(◕‿◕✿)"_s, {u"はな"_s}},
        {u"٩(◕‿◕｡)۶"_s, {}},
        {u"\U0001F431(=^・^=)"_s, {u"ねこ"_s}},
        {u"\uFEFF(^^)"_s, {}},
        {u"!!ATOK(^^)"_s, {}},
        {u"�"_s, {}},
    };
}

void TestImeDictionary::faceListRoundTrip() {
    QFETCH(FaceReadingsList, faces);
    const store::FaceImport back = store::parseFaceImport(store::faceListText(faces));
    QCOMPARE(back.faces, faces);
    // A genuine U+FFFD in a face is text and no sign of failed decoding, so its line must not be
    // skipped.
    QCOMPARE(back.skipped, 0);
    // No face may tip the parser towards a dictionary, not even the one that begins with !!ATOK.
    QCOMPARE(back.format, store::ImportFormat::List);
}

QTEST_GUILESS_MAIN(TestImeDictionary)
#include "tst_imedictionary.moc"

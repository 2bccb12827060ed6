// SPDX-License-Identifier: MIT
#include <QFile>
#include <QTest>

#include "store/faceimport.h"
#include "store/imedictionary.h"

using store::FaceReadings;
using store::FaceReadingsList;

namespace {

QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", name);
    return file.readAll();
}

// Spaces at both ends, a backslash, double quotes, katakana and kanji readings, readings only
// the quick phrase can take, faces code page 932 cannot hold and a face without a reading.
FaceReadingsList sampleFaces() {
    return {
        {u"(^o^)"_qs, {u"わらい"_qs, u"ニコニコ"_qs}},
        {u" (^_^) "_qs, {u"にこにこ"_qs}},
        {u"\\(^o^)/"_qs, {u"きゃん"_qs}},
        {u"(´･ω･`)"_qs, {u"しょぼん"_qs}},
        {u"ʕ•ᴥ•ʔ"_qs, {u"くま"_qs}},
        {u"(\"ﾟдﾟ\")"_qs, {u"quote"_qs, u"びっくり"_qs}},
        {u"ᕕ( ᐛ )ᕗ"_qs, {u"らーめん"_qs}},
        {u"(-_-)zzz"_qs, {u"眠い"_qs, u"ねむい"_qs}},
        {u"(;_;)"_qs, {}},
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
    QTest::newRow("backslash before quote") << "\\\"" << QByteArray("\"\\\\\\\"\"");
    QTest::newRow("newline and tab dropped") << "(^\n_\t^)" << QByteArray("\"(^_^)\"");
    QTest::newRow("utf-8") << u"ʕ•ᴥ•ʔ"_qs << u"\"ʕ•ᴥ•ʔ\""_qs.toUtf8();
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
    QCOMPARE(written, golden);
}

void TestImeDictionary::duplicatesWrittenOnce() {
    // The same reading in two scripts is one entry, and so is a face listed twice.
    const FaceReadingsList faces = {{"(^o^)", {u"わらい"_qs, u"ワライ"_qs}},
                                    {"(^o^)", {u"わらい"_qs}},
                                    {"   ", {u"から"_qs}},
                                    {"", {u"から"_qs}}};
    QCOMPARE(store::quickPhraseText(faces), QByteArray("warai \"(^o^)\"\n"));
    QCOMPARE(store::mozcDictionaryText(faces), u"わらい\t(^o^)\t顔文字\n"_qs.toUtf8());
    QCOMPARE(store::dictionaryEntryCount(faces), 1);
}

void TestImeDictionary::faceListRoundTrip_data() {
    QTest::addColumn<FaceReadingsList>("faces");
    QTest::newRow("first face begins with a byte order mark")
        << FaceReadingsList{{u"\uFEFF(^^)"_qs, {u"びおーえむ"_qs}}, {"(^^)", {}}};
    QTest::newRow("sample") << FaceReadingsList{
        {u"(^o^)"_qs, {u"わらい"_qs, u"ニコニコ"_qs}},
        {u" (^_^) "_qs, {u"にこにこ"_qs}},
        {u"(\"ﾟдﾟ\")"_qs, {u"quote"_qs, u"眠い"_qs}},
        {u"(;_;)"_qs, {}},
    };
    // Faces code page 932 has no form for: what a face file would turn into "?".
    QTest::newRow("beyond code page 932") << FaceReadingsList{
        {u"ʕ•ᴥ•ʔ"_qs, {u"くま"_qs}},
        {u"ᕕ( ᐛ )ᕗ"_qs, {}},
        {u"(◕‿◕✿)"_qs, {u"はな"_qs}},
        {u"٩(◕‿◕｡)۶"_qs, {}},
        {u"\U0001F431(=^・^=)"_qs, {u"ねこ"_qs}},
        {u"\uFEFF(^^)"_qs, {}},
        {u"!!ATOK(^^)"_qs, {}},
        {u"�"_qs, {}},
    };
}

void TestImeDictionary::faceListRoundTrip() {
    QFETCH(FaceReadingsList, faces);
    const store::FaceImport back = store::parseFaceImport(store::faceListText(faces));
    QCOMPARE(back.faces, faces);
    QCOMPARE(back.skipped, 0);
    QCOMPARE(back.format, store::ImportFormat::List);
}

QTEST_GUILESS_MAIN(TestImeDictionary)
#include "tst_imedictionary.moc"

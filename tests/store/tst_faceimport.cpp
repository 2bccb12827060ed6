// SPDX-License-Identifier: MIT
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "store/files/faceimport.h"

using namespace Qt::StringLiterals;

using store::FaceImport;
using store::FaceReadingsList;
using store::ImportEncoding;
using store::ImportFormat;

namespace {

// Feeds fixture files and small byte strings to the face import parser and checks the faces, the
// count of skipped lines, the detected encoding and the format. Qt Test runs a slot ending in
// _data first and then its partner once per row, so the two must agree on column names and types.
// Other tests build their input in memory, or go through readFaceImport with a real path to check
// which files it refuses. A fixture that cannot be opened aborts the program instead of passing as
// empty input.
QByteArray fixture(const QString& name) {
    QFile file(QStringLiteral(FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

}  // namespace

class TestFaceImport final : public QObject {
    Q_OBJECT
  private slots:
    void fixtures_data();
    void fixtures();
    void lines_data();
    void lines();
    void limits();
    void countsNewFaces();
    void readsFile();
    void refusesLargeFileUnread();
    void refusesWhatIsNoFile();
};

void TestFaceImport::fixtures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<FaceReadingsList>("faces");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<ImportEncoding>("encoding");
    QTest::addColumn<ImportFormat>("format");

    // Shared by the next two rows, so a byte order mark and CR LF line ends must leave no trace in
    // the faces. An empty reading list stands for a face alone on its line.
    const FaceReadingsList list = {{"(^o^)", {u"わらい"_s, u"にこにこ"_s}},
                                   {"(;_;)", {}},
                                   {"(T_T)", {u"なみだ"_s}},
                                   {"(>_<)", {}}};
    QTest::newRow("list, LF, no mark")
        << "list-lf.txt" << list << 0 << ImportEncoding::Utf8 << ImportFormat::List;
    QTest::newRow("list, mark, CR LF")
        << "list-bom-crlf.txt" << list << 0 << ImportEncoding::Utf8 << ImportFormat::List;
    // The parser is handed nothing but the bytes, so it has to tell code page 932 from UTF-8 by
    // itself.
    QTest::newRow("list in code page 932")
        << "list-cp932.txt"
        << FaceReadingsList{{u"＼(^o^)／"_s, {u"ばんざい"_s}}, {u"(´・ω・｀)"_s, {u"しょぼん"_s}}}
        << 0 << ImportEncoding::Cp932 << ImportFormat::List;
    QTest::newRow("mozc export, a noun skipped")
        << "mozc-export.txt"
        << FaceReadingsList{{"(^o^)", {u"わらい"_s}},
                            {u"(´･ω･`)"_s, {u"しょぼん"_s}},
                            {u"ʕ•ᴥ•ʔ"_s, {u"くま"_s}}}
        << 1 << ImportEncoding::Utf8 << ImportFormat::Dictionary;
    const FaceReadingsList msime = {{"\\(^o^)/", {u"ばんざい"_s}}, {"(^_^)", {u"にこ"_s}}};
    QTest::newRow("windows export, utf-16le, a name skipped")
        << "msime-export.txt" << msime << 1 << ImportEncoding::Utf16LE << ImportFormat::Dictionary;
    // The cut costs one entry and no more: the whole file gives 2 faces and 1 skipped line, the
    // cut one 1 face and 2 skipped lines.
    QTest::newRow("windows export cut inside its last character")
        << "msime-truncated.txt" << msime.first(1) << 2 << ImportEncoding::Utf16LE
        << ImportFormat::Dictionary;
    QTest::newRow("atok, utf-16be, a place name skipped")
        << "atok-export.txt" << FaceReadingsList{{u"(*´▽｀*)"_s, {u"はーと"_s}}} << 1
        << ImportEncoding::Utf16BE << ImportFormat::Dictionary;
    // What the writers produce reads back in.
    QTest::newRow("our mozc text") << "mozc.txt" << FaceReadingsList{} << 0 << ImportEncoding::Utf8
                                   << ImportFormat::Dictionary;
    QTest::newRow("our windows text") << "msime.txt" << FaceReadingsList{} << 0
                                      << ImportEncoding::Utf16LE << ImportFormat::Dictionary;
}

void TestFaceImport::fixtures() {
    QFETCH(QString, file);
    QFETCH(FaceReadingsList, faces);
    QFETCH(int, skipped);
    QFETCH(ImportEncoding, encoding);
    QFETCH(ImportFormat, format);
    const FaceImport got = store::parseFaceImport(fixture(file));
    // An empty expected list is a marker here, set by the rows for our own writers' files. It
    // selects the fixed checks below instead of asking for an import without faces.
    if (faces.isEmpty()) {
        // The nine entries of the export fixture are eight faces.
        QCOMPARE(got.faces.size(), 8);
        // The spaces at both ends belong to the face and must survive the import.
        QCOMPARE(got.faces.at(1).face, u" (^_^) "_s);
        // Two entries with the same face come back as one face holding both readings.
        QCOMPARE(got.faces.at(0).readings, (QStringList{u"わらい"_s, u"にこにこ"_s}));
    } else {
        QCOMPARE(got.faces, faces);
    }
    QCOMPARE(got.skipped, skipped);
    QCOMPARE(got.encoding, encoding);
    QCOMPARE(got.format, format);
}

// Each row isolates one rule of the line parser. Unlike in fixtures(), an empty face list in this
// table is compared as it stands.
void TestFaceImport::lines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<FaceReadingsList>("faces");
    QTest::addColumn<int>("skipped");
    QTest::newRow("empty file") << QByteArray() << FaceReadingsList{} << 0;
    QTest::newRow("only a mark") << QByteArray("\xEF\xBB\xBF") << FaceReadingsList{} << 0;
    // Lines of nothing but white space are not counted as skipped, so the count stays 0.
    QTest::newRow("blank and space lines ignored")
        << QByteArray("\n  \n\t\n(^^)\n") << FaceReadingsList{{"(^^)", {}}} << 0;
    QTest::newRow("last line without an end")
        << QByteArray("(^^)\n(--)") << FaceReadingsList{{"(^^)", {}}, {"(--)", {}}} << 0;
    QTest::newRow("lone CR ends a line")
        << QByteArray("(^^)\r(--)\r") << FaceReadingsList{{"(^^)", {}}, {"(--)", {}}} << 0;
    // The tab splits face from reading. Spaces around the reading are dropped, while those around
    // the face are part of it.
    QTest::newRow("reading trimmed, face kept as it is")
        << u" (^^) \t わらい \n"_s.toUtf8() << FaceReadingsList{{" (^^) ", {u"わらい"_s}}} << 0;
    // An empty reading is left out, so the face gets an empty list and not a list with one empty
    // string.
    QTest::newRow("face with an empty reading")
        << QByteArray("(^^)\t\n") << FaceReadingsList{{"(^^)", {}}} << 0;
    // An exclamation mark starts a comment in a dictionary, but in a plain list it is part of the
    // face.
    QTest::newRow("list line starting with ! is a face")
        << QByteArray("!(^^)!\n") << FaceReadingsList{{"!(^^)!", {}}} << 0;
    // The format holds for the whole input: the entry on the second line turns (^^) on the first
    // from a list face into a skipped line.
    QTest::newRow("one entry line makes a dictionary")
        << u"(^^)\nにこ\t(^_^)\t顔文字\n"_s.toUtf8() << FaceReadingsList{{"(^_^)", {u"にこ"_s}}}
        << 1;
    // A suffix after 顔文字 is accepted, so a and c are taken. The symbol entry b is the one skipped.
    QTest::newRow("face-like parts of speech")
        << u"a\t(^^)\t顔文字*\nb\t(--)\t記号\nc\t(;;)\t顔文字(ATOK)\n"_s.toUtf8()
        << FaceReadingsList{{"(^^)", {"a"}}, {"(;;)", {"c"}}} << 1;
    QTest::newRow("dictionary line with an empty word")
        << u"a\t\t顔文字\n"_s.toUtf8() << FaceReadingsList{} << 1;
    QTest::newRow("dictionary comment lines not counted")
        << u"!comment\na\t(^^)\t顔文字\n"_s.toUtf8() << FaceReadingsList{{"(^^)", {"a"}}} << 0;
    // A bad byte costs its whole line, even when a readable face stands before it: (--) is
    // dropped, not kept without its last byte.
    QTest::newRow("invalid code page 932 bytes skip their line")
        << QByteArray("(^^)\n\x81\xFF\n(--)\xFF\n") << FaceReadingsList{{"(^^)", {}}} << 2;
    // The length is given because the data holds NUL bytes: a 2-byte mark and six 2-byte units
    // make 14. The fifth unit is U+DC00, a low surrogate with no high one before it.
    QTest::newRow("lone surrogate in utf-16 skips its line")
        << QByteArray("\xFF\xFE(\0^\0)\0\n\0\x00\xDC\n\0", 14) << FaceReadingsList{{"(^)", {}}}
        << 1;
    // The last unit, U+D83D, waits for a second half that never comes, so the a before it is lost
    // with its line.
    QTest::newRow("utf-16 ending in a high surrogate")
        << QByteArray("\xFF\xFE(\0)\0\n\0a\0\x3D\xD8", 12) << FaceReadingsList{{"()", {}}} << 1;
}

void TestFaceImport::lines() {
    QFETCH(QByteArray, bytes);
    QFETCH(FaceReadingsList, faces);
    QFETCH(int, skipped);
    const FaceImport got = store::parseFaceImport(bytes);
    QCOMPARE(got.faces, faces);
    QCOMPARE(got.skipped, skipped);
}

void TestFaceImport::limits() {
    QByteArray many;
    // The numbers are distinct faces: 0 to kMaxUserFaces - 1 fill the cap and the next five fall
    // beyond it.
    for (int i = 0; i < store::kMaxUserFaces + 5; ++i) many += QByteArray::number(i) + '\n';
    // One character too long, and met when the cap is already full: it must count as skipped, not
    // as beyond the limit.
    many += QByteArray(store::kMaxImportFaceLength + 1, 'x') + '\n';
    many += "0\tぜろ\n";  // a face already taken still gathers readings past the cap
    FaceImport got = store::parseFaceImport(many);
    QCOMPARE(got.faces.size(), store::kMaxUserFaces);
    QCOMPARE(got.faces.first().readings, QStringList{u"ぜろ"_s});
    // Lines past the cap are told apart from lines that held no face.
    QCOMPARE(got.beyondLimit, 5);
    QCOMPARE(got.skipped, 1);

    // The face alone would be accepted, but an overlong reading drops the whole line instead of
    // leaving the face without readings.
    got = store::parseFaceImport("(^^)\t" + QByteArray(store::kMaxImportReadingLength + 1, 'a'));
    QVERIFY(got.faces.isEmpty());
    QCOMPARE(got.skipped, 1);
}

void TestFaceImport::countsNewFaces() {
    const FaceImport got = store::parseFaceImport("(^^)\n(--)\n(;;)\n(^^)\tにこ\n");
    QCOMPARE(got.faces.size(), 3);
    QCOMPARE(store::countNewFaces(got, {}), 3);
    // (--) is known already, so 3 - 1 = 2 faces are new. (xx) is not in the import and changes
    // nothing.
    QCOMPARE(store::countNewFaces(got, {"(--)", "(xx)"}), 2);
    QCOMPARE(store::countNewFaces(got, {"(^^)", "(--)", "(;;)"}), 0);
}

void TestFaceImport::readsFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("faces.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(fixture("msime-export.txt"));
    // QFile buffers its writes, so the file must be closed before it is read back through its
    // path.
    file.close();
    FaceImport got;
    QString error;
    QVERIFY2(store::readFaceImport(path, &got, &error), qPrintable(error));
    QCOMPARE(got.faces.size(), 2);
    QCOMPARE(got.encoding, ImportEncoding::Utf16LE);
}

void TestFaceImport::refusesLargeFileUnread() {
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(qint64(1) << 30));  // sparse: 1 GiB that costs no disk
    file.close();
    FaceImport got;
    // A count of lines cannot be negative, so -1 shows later whether the refused read wrote to the
    // result.
    got.skipped = -1;
    QString error;
    QVERIFY(!store::readFaceImport(path, &got, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(got.skipped, -1);  // untouched

    // Pins the limit to the byte: one byte over is refused, the limit itself is read.
    QVERIFY(QFile::resize(path, store::kMaxImportBytes + 1));
    QVERIFY(!store::readFaceImport(path, &got, &error));
    QVERIFY(QFile::resize(path, store::kMaxImportBytes));  // at the limit: read, all NUL
    QVERIFY2(store::readFaceImport(path, &got, &error), qPrintable(error));
    // A successful read means that the file could be taken in, not that it held a face.
    QVERIFY(got.faces.isEmpty());
}

void TestFaceImport::refusesWhatIsNoFile() {
    QTemporaryDir dir;
    FaceImport got;
    QString error;
    QVERIFY(!store::readFaceImport(dir.path(), &got, &error));
    QVERIFY(!store::readFaceImport(dir.filePath("missing.txt"), &got, &error));
    // The device opens and delivers bytes without end while reporting no length, so a check of the
    // size alone would not stop it.
    QVERIFY(!store::readFaceImport(QStringLiteral("/dev/zero"), &got, &error));
    QVERIFY(!error.isEmpty());
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestFaceImport)
#include "tst_faceimport.moc"

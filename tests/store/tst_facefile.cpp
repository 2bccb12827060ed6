// SPDX-License-Identifier: MIT
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <initializer_list>

#include "kao/kao.h"
#include "store/files/cp932.h"
#include "store/files/facefile.h"
#include "store/filesizelimit.h"

using namespace Qt::StringLiterals;

using store::FaceFileData;
using store::FaceFileReader;

namespace {

QByteArray line(std::initializer_list<unsigned char> item) {
    QByteArray out("\"");
    for (unsigned char b : item) out.append(char(b));
    return out + "\"\r\n";
}

// A face file as Windows wrote it: Shift-JIS items, 0xFF for a quote, trail bytes 5C, CR LF.
QByteArray windowsFile() {
    QByteArray f;
    // face 0: （ "" ＾ ω ＾ "" "" ）
    f += line({0x81, 0x69}) + line({}) + line({0x81, 0x4F}) + line({0x83, 0xD6});
    f += line({0x81, 0x4F}) + line({}) + line({}) + line({0x81, 0x6A});
    // face 1: " 表 ソ ～ ＼ \ ① " ﾘ "
    f += line({0xFF}) + line({0x95, 0x5C}) + line({0x83, 0x5C}) + line({0x81, 0x60});
    f += line({0x81, 0x5F}) + line({0x5C}) + line({0x87, 0x40}) + line({0x20, 0xD8, 0x20});
    for (int i = 0; i < 14 * 8; ++i) f += line({});
    f += line({0x96, 0xBC, 0x96, 0xB3, 0x82, 0xB5});  // 名無し
    f += line({0x83, 0x81, 0x83, 0x82});              // メモ
    f += line({0x83, 0x73, 0x83, 0x52, 0x83, 0x89, 0x83, 0x93, 0x8A, 0xE7, 0x95, 0xB6, 0x8E, 0x9A,
               0x20, 0x31, 0x2E, 0x31, 0x30});  // ピコラン顔文字 1.10
    return f;
}

FaceFileData windowsData() {
    FaceFileData d;
    d.faces[0] = kao::Kao{u"（"_s, {}, u"＾"_s, u"ω"_s, u"＾"_s, {}, {}, u"）"_s};
    d.faces[1] = kao::Kao{"\"", u"表"_s, u"ソ"_s, u"～"_s, u"＼"_s, "\\", u"①"_s, u" ﾘ "_s};
    d.author = u"名無し"_s;
    d.memo = u"メモ"_s;
    d.version = kao::appTitle();
    return d;
}

bool sameData(const FaceFileData& a, const FaceFileData& b) {
    return a.faces == b.faces && a.author == b.author && a.memo == b.memo && a.version == b.version;
}

// Items 1 to n as unquoted digits, one a line.
QByteArray numberedItems(int n) {
    QByteArray out;
    for (int i = 1; i <= n; ++i) out += QByteArray::number(i) + "\r\n";
    return out;
}

}  // namespace

class TestFaceFile final : public QObject {
    Q_OBJECT
  private slots:
    void init();

    void escapeQuotes();
    void writesWindowsBytes();
    void readsWindowsFile();
    void writtenBytes_data();
    void writtenBytes();
    void roundTrip_data();
    void roundTrip();
    void listInputRule_data();
    void listInputRule();
    void stopsAfter131Items();
    void readFailures_data();
    void readFailures();
    void pipeIsNotRead();
    void hugeFileWithoutNewlineFailsFast();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void countUnencodable();

  private:
    QString writeBytes(const QByteArray& bytes, const QString& name = "f.pcr");
    QByteArray readBytes(const QString& path);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFaceFile::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestFaceFile::writeBytes(const QByteArray& bytes, const QString& name) {
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return path;
}

QByteArray TestFaceFile::readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestFaceFile::escapeQuotes() {
    const QString standIn(QChar(store::cp932::kAnsi255));
    const QString text = "\"a\"\"";
    QCOMPARE(store::escapeQuotes(text), standIn + "a" + standIn + standIn);
    QCOMPARE(text, "\"a\"\"");
    QCOMPARE(store::unescapeQuotes(store::escapeQuotes(text)), text);
    QCOMPARE(store::escapeQuotes(u"（＾ω＾）"_s), u"（＾ω＾）"_s);
}

void TestFaceFile::writesWindowsBytes() {
    const QString path = m_dir->filePath("w.pcr");
    QString error;
    QVERIFY2(store::writeFaceFile(path, windowsData(), &error), qPrintable(error));
    QCOMPARE(readBytes(path).toHex(' '), windowsFile().toHex(' '));
}

void TestFaceFile::readsWindowsFile() {
    const QString path = writeBytes(windowsFile());
    FaceFileData data;
    QString error;
    QVERIFY2(store::readFaceFile(path, &data, &error), qPrintable(error));
    QVERIFY(sameData(data, windowsData()));

    store::FaceFileHeader header;
    QVERIFY(store::readFaceFileHeader(path, &header).complete());
    QCOMPARE(header.author, windowsData().author);
    QCOMPARE(header.memo, windowsData().memo);
    QCOMPARE(header.version, windowsData().version);
}

void TestFaceFile::writtenBytes_data() {
    QTest::addColumn<int>("item");  // 0-based
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("one double quote") << 9 << "\"" << QByteArray("\x22\xFF\x22\r\n");
    QTest::newRow("empty part") << 3 << QString() << QByteArray("\"\"\r\n");
    QTest::newRow("spaces kept") << 0 << "  ^ " << QByteArray("\"  ^ \"\r\n");
    QTest::newRow("comma inside") << 127 << "a,b" << QByteArray("\"a,b\"\r\n");
    QTest::newRow("no form: question mark") << 128 << u"•"_s << QByteArray("\"?\"\r\n");
    QTest::newRow("typed stand-in is not a quote")
        << 129 << QString(QChar(store::cp932::kAnsi255)) << QByteArray("\"?\"\r\n");
    QTest::newRow("version line last, with CR LF")
        << 130 << kao::appTitle() << store::cp932::encode(kao::appTitle()).prepend('"') + "\"\r\n";
}

void TestFaceFile::writtenBytes() {
    QFETCH(int, item);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    FaceFileData data;
    if (item < 128) data.faces[item / 8][item % 8] = text;
    if (item == 128) data.author = text;
    if (item == 129) data.memo = text;
    if (item == 130) data.version = text;
    const QString path = m_dir->filePath("b.pcr");
    QVERIFY(store::writeFaceFile(path, data));

    const QList<QByteArray> lines = readBytes(path).split('\n');
    QCOMPARE(lines.size(), store::kFaceFileItems + 1);  // the last CR LF ends the file
    QCOMPARE(lines.last(), QByteArray());
    for (int i = 0; i < store::kFaceFileItems; ++i)
        QCOMPARE(lines[i] + '\n', i == item ? bytes : QByteArray("\"\"\r\n"));
}

void TestFaceFile::roundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("one double quote") << "\"";
    QTest::newRow("quotes around") << "\"(^^)\"";
    QTest::newRow("leading and trailing spaces") << "   ^_^   ";
    QTest::newRow("ideographic spaces") << u"　ω　"_s;
    QTest::newRow("comma and quote") << "\",\"";
    QTest::newRow("backslash trail bytes") << u"表ソ能\\"_s;
    QTest::newRow("halfwidth kana") << u"ﾉｼ ｱｾｱｾ"_s;
}

void TestFaceFile::roundTrip() {
    QFETCH(QString, text);
    FaceFileData data;
    for (int k = 0; k < kao::kSlots; ++k)
        for (int c = 0; c < kao::kColumns; ++c) data.faces[k][c] = (k + c) % 3 ? text : QString();
    data.author = text;
    data.memo = text.repeated(256 / qMax(1, int(text.size())));
    data.version = kao::appTitle();
    const QString path = m_dir->filePath("r.pcr");
    QVERIFY(store::writeFaceFile(path, data));
    FaceFileData back;
    QVERIFY(store::readFaceFile(path, &back));
    QVERIFY(sameData(back, data));
}

void TestFaceFile::listInputRule_data() {
    QTest::addColumn<QByteArray>("head");  // the file's first bytes; 131 numbered items follow
    QTest::addColumn<QStringList>("items");
    QTest::newRow("unquoted, trailing spaces cut")
        << QByteArray("  abc  \r\n") << QStringList{"abc"};
    QTest::newRow("unquoted, comma separated")
        << QByteArray("a b ,c,\"d\"\r\n") << QStringList{"a b", "c", "d"};
    QTest::newRow("quoted keeps inner spaces")
        << QByteArray("   \"  x  \"\r\n") << QStringList{"  x  "};
    QTest::newRow("after the quote, skip past comma")
        << QByteArray("\"a\" junk, \"b\" more\r\n") << QStringList{"a", "b"};
    QTest::newRow("comma inside quotes") << QByteArray("\"a,b\"\r\n") << QStringList{"a,b"};
    QTest::newRow("LF only") << QByteArray("\"a\"\n\"b\"\n") << QStringList{"a", "b"};
    QTest::newRow("CR only") << QByteArray("\"a\"\r\"b\"\r") << QStringList{"a", "b"};
    QTest::newRow("blank line is an empty item") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("FF unquoted too") << QByteArray(
                                            "a\xFF"
                                            "b\r\n")
                                     << QStringList{"a\"b"};
    QTest::newRow("invalid bytes replaced")
        << QByteArray("\"\x80\x81\"\r\n") << QStringList{u"\uFFFD\uFFFD"_s};
    // Faces are pasted into terminals: no escape sequence or line end survives reading.
    QTest::newRow("control characters dropped: escape sequence")
        << QByteArray("\"(\x1b[31m\"\r\n") << QStringList{"([31m"};
    QTest::newRow("control characters dropped: bell")
        << QByteArray("\")\x07\"\r\n") << QStringList{")"};
    QTest::newRow("control characters dropped: CR and LF inside quotes")
        << QByteArray("\"c\rd\"\r\n\"e\nf\"\r\n") << QStringList{"cd", "ef"};
    QTest::newRow("control characters dropped: NUL, tab, DEL")
        << QByteArray("\"\x00x\ty\x7f^\"\r\n", 10) << QStringList{"xy^"};
    QTest::newRow("control characters dropped: every C0 character: empty item") << [] {
        QByteArray b("\"");
        for (char c = 1; c < 0x20; ++c)
            if (c != '\r' && c != '\n') b += c;
        return b + "\"\r\n";
    }() << QStringList{""};
    QTest::newRow("control characters dropped: unquoted item") << QByteArray(
                                                                      "a\x1b"
                                                                      "b\x08"
                                                                      "c  \r\n")
                                                               << QStringList{"abc"};
    QTest::newRow("control characters dropped: the rest kept: Shift-JIS, spaces, quote")
        << QByteArray("\" \x81\x69\x1b\xFF\x83\xD6 \"\r\n") << QStringList{u" （\"ω "_s};
}

void TestFaceFile::listInputRule() {
    QFETCH(QByteArray, head);
    QFETCH(QStringList, items);
    FaceFileReader reader(writeBytes(head + numberedItems(store::kFaceFileItems)));
    QVERIFY(reader.open());
    QString item;
    for (const QString& expected : items) {
        QVERIFY2(reader.readItem(&item), qPrintable(reader.errorString()));
        QCOMPARE(item, expected);
    }
    QVERIFY(reader.readItem(&item));
    QCOMPARE(item, "1");
}

void TestFaceFile::stopsAfter131Items() {
    FaceFileReader reader(writeBytes(numberedItems(store::kFaceFileItems + 5)));
    QVERIFY(reader.open());
    QString item;
    for (int i = 1; i <= store::kFaceFileItems; ++i) {
        QVERIFY(reader.readItem(&item));
        QCOMPARE(item, QString::number(i));
    }
    QVERIFY(!reader.readItem(&item));
    QCOMPARE(item, "131");

    // Extra lines do not disturb the convenience reader either.
    FaceFileData data;
    QVERIFY(
        store::readFaceFile(writeBytes(windowsFile() + "\"extra\"\r\nmore\r\n", "x.pcr"), &data));
    QVERIFY(sameData(data, windowsData()));
}

void TestFaceFile::readFailures_data() {
    QTest::addColumn<QByteArray>("bytes");  // null: no file at all
    QTest::addColumn<int>("goodItems");
    QTest::newRow("missing file") << QByteArray() << -1;
    QTest::newRow("empty file") << QByteArray("") << 0;
    QTest::newRow("130 items") << windowsFile().left(windowsFile().lastIndexOf("\"\x83\x73"))
                               << 130;
    QTest::newRow("130 items and spaces") << numberedItems(130) + "   " << 130;
    QTest::newRow("item of 5000 bytes") << "1\r\n" + QByteArray(5000, 'a') + "\r\n" << 1;
    QTest::newRow("quoted item never closed") << "\"1\"\r\n\"" + QByteArray(5000, 'a') << 1;
    QTest::newRow("junk after quote too long")
        << "\"1\"" + QByteArray(5000, ' ') + "\r\n" + numberedItems(131) << 0;
}

void TestFaceFile::readFailures() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, goodItems);
    const QString path = bytes.isNull() ? m_dir->filePath("none.pcr") : writeBytes(bytes);
    FaceFileReader reader(path);
    if (goodItems < 0) {
        QVERIFY(!reader.open());
    } else {
        QVERIFY(reader.open());
        QString item;
        for (int i = 0; i < goodItems; ++i) QVERIFY(reader.readItem(&item));
        QVERIFY(!reader.readItem(&item));
        QVERIFY(!reader.readItem(&item));  // stays failed
    }
    QVERIFY(!reader.errorString().isEmpty());

    FaceFileData data;
    QString error;
    QVERIFY(!store::readFaceFile(path, &data, &error));
    QVERIFY(!error.isEmpty());

    // The part-way and header reads keep what came before the failure, and only that.
    const int items = std::max(goodItems, 0);
    const kao::Kao before{"a", "b", "c", "d", "e", "f", "g", "h"};
    FaceFileData part;
    part.faces.fill(before);
    part.author = "before";
    error.clear();
    const store::FaceFileProgress progress = store::readFaceFilePart(path, &part, &error);
    QCOMPARE(progress.opened, goodItems >= 0);
    QCOMPARE(progress.items, items);
    QVERIFY(!progress.complete());
    QVERIFY(!error.isEmpty());
    for (int i = items; i < kao::kSlots * kao::kColumns; ++i)
        QCOMPARE(part.faces[i / kao::kColumns][i % kao::kColumns], before[i % kao::kColumns]);
    if (items > 0) QCOMPARE_NE(part.faces[0][0], "a");
    QCOMPARE(part.author == "before", !progress.hasAuthor());

    store::FaceFileHeader header;
    header.memo = "before";
    const store::FaceFileProgress headerProgress = store::readFaceFileHeader(path, &header);
    QCOMPARE(headerProgress.items, items);
    QCOMPARE(header.memo == "before", !headerProgress.hasMemo());
}

void TestFaceFile::pipeIsNotRead() {
    // Opening a pipe nobody writes to would wait for ever.
    const QString path = m_dir->filePath("pipe.pcr");
    QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    FaceFileData data;
    QVERIFY(!store::readFaceFilePart(path, &data).opened);
    store::FaceFileHeader header;
    QVERIFY(!store::readFaceFileHeader(path, &header).opened);
}

void TestFaceFile::hugeFileWithoutNewlineFailsFast() {
    const QString path = m_dir->filePath("huge.pcr");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(qint64(1) << 30));  // sparse: 1 GiB of NUL, no line end
    file.close();
    FaceFileReader reader(path);
    QVERIFY(reader.open());
    QString item;
    QVERIFY(!reader.readItem(&item));
    QVERIFY(reader.errorString().contains("too long"));
}

void TestFaceFile::failedWriteKeepsOldFile_data() {
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("folder cannot be written") << true;
    QTest::newRow("write fails midway (file size limit)") << false;
}

void TestFaceFile::failedWriteKeepsOldFile() {
    QFETCH(bool, readOnlyFolder);
    const QString path = writeBytes(windowsFile(), "old.pcr");
    FaceFileData other;
    other.faces[0][0] = "new";
    QString error;
    bool ok = true;
    if (readOnlyFolder) {
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
        // Root ignores folder permissions; for the write, check files as nobody does.
        const bool root = geteuid() == 0;
        if (root) setfsuid(65534);
        ok = store::writeFaceFile(path, other, &error);
        if (root) setfsuid(0);
        QFile::setPermissions(m_dir->path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else {
        testing::FileSizeLimit limit(100, true);
        QVERIFY(limit.isSet());
        ok = store::writeFaceFile(path, other, &error);
    }
    QVERIFY(!ok);
    QVERIFY(!error.isEmpty());
    QCOMPARE(readBytes(path), windowsFile());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"old.pcr"});
}

void TestFaceFile::countUnencodable() {
    FaceFileData data = windowsData();
    QCOMPARE(store::countUnencodable(data), 0);
    data.faces[15][7] = u"•ω•"_s;
    data.memo = u"\U0001F600"_s + QChar(store::cp932::kAnsi255);
    QCOMPARE(store::countUnencodable(data), 4);
}

QTEST_GUILESS_MAIN(TestFaceFile)
#include "tst_facefile.moc"

// SPDX-License-Identifier: MIT
#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "kao/faceeditor.h"
#include "kao/facehistory.h"
#include "kao/kaoslots.h"
#include "store/filesizelimit.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"

using store::Area;
using store::SettingsStore;
namespace keys = store::keys;

namespace {
// Checks the settings store from both ends: what goes in through its write calls and the save
// functions, and what comes back through a second store or from the raw bytes on disk. Most tests
// write, call sync() by way of reopen(), and then compare, so that a value has really passed
// through the file. Others put a file in place first and look at how a new store reads it. The
// folder in m_dir is shared by the helpers and the stores of one test, and is replaced before the
// next test or data row.
QString k(const char* name) {
    return QString::fromLatin1(name);
}
}  // namespace

// Each test gets its own folder; reopen() makes a second store that reads the files from disk.
class TestSettingsStore final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();

    void freshStoreIsEmpty();
    void buhinListsRoundTrip_data();
    void buhinListsRoundTrip();
    void loadOverwritesOnlyFirstSixteen();
    void kaoSlotsAndLastKaoRoundTrip_data();
    void kaoSlotsAndLastKaoRoundTrip();
    void faceHistoryRoundTrip();
    void controlCharsDroppedOnLoad_data();
    void controlCharsDroppedOnLoad();
    void textForms_data();
    void textForms();
    void readBool_data();
    void readBool();
    void readInt_data();
    void readInt();
    void readTwips_data();
    void readTwips();
    void readDate_data();
    void readDate();
    void dateRoundTrip();
    void areasAreSeparateFiles();
    void syncReportsFailedFile();
    void damagedStoreIsKeptAside_data();
    void damagedStoreIsKeptAside();
    void notDamaged_data();
    void notDamaged();
    void folderInPlaceOfTheFile();
    void sameFileAsTheSettingsLibrary_data();
    void sameFileAsTheSettingsLibrary();
    void readsWhatTheSettingsLibraryReads_data();
    void readsWhatTheSettingsLibraryReads();
    void boundedValues_data();
    void boundedValues();
    void settingsFolder_data();
    void settingsFolder();
    void syncBeyondFileSizeLimitFails();

  private:
    // Gives null when the sync fails, so the result has to be checked before it is used.
    std::unique_ptr<SettingsStore> reopen(SettingsStore& store);
    // Gives an empty string when the file cannot be opened, which looks the same as an empty file.
    QString rawFile(Area area) const;
    /** Puts the bytes in place of this program's settings file, as a hand edit would. */
    bool putFile(const QByteArray& bytes) const;

    // Stands in for the user's configuration folder. It lives as long as the test object, so
    // XDG_CONFIG_HOME points to a folder that exists during all tests.
    QTemporaryDir m_xdg;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSettingsStore::initTestCase() {
    QVERIFY(m_xdg.isValid());
    // Has to come before the store below, which is made without a folder and takes its place from
    // the environment. Without it the test would look at the real settings of whoever runs it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_xdg.path()));
    SettingsStore store;
    QCOMPARE(store.fileName(Area::Picoran), m_xdg.filePath("BKHpicoran.conf"));
    QCOMPARE(store.fileName(Area::Common), m_xdg.filePath("BKHcommon.conf"));
}

void TestSettingsStore::init() {
    // Assigning the new folder destroys the previous QTemporaryDir, which deletes its folder with
    // the files in it.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

std::unique_ptr<SettingsStore> TestSettingsStore::reopen(SettingsStore& store) {
    // A second store reads the files from disk.
    if (!store.sync()) return nullptr;
    // The first store is still alive here; the two share nothing but the files in the folder.
    return std::make_unique<SettingsStore>(m_dir->path());
}

QString TestSettingsStore::rawFile(Area area) const {
    QFile file(m_dir->filePath(area == Area::Picoran ? "BKHpicoran.conf" : "BKHcommon.conf"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool TestSettingsStore::putFile(const QByteArray& bytes) const {
    QFile file(m_dir->filePath("BKHpicoran.conf"));
    // The file is flushed and closed when it goes out of scope, so a store made after this call
    // sees all the bytes.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void TestSettingsStore::freshStoreIsEmpty() {
    SettingsStore store(m_dir->path());
    kao::FaceEditor editor;
    kao::KaoSlots kaoSlots(editor);
    // Slot 3 and the last face are filled beforehand to show that loading from an empty store
    // clears them instead of leaving them alone.
    kaoSlots.setSlot(3, kao::Kao{"(", "", "^", "o", "^", "", "", ")"});
    editor.setLastKao(kao::Kao{"x", "x", "x", "x", "x", "x", "x", "x"});

    store::loadBuhinLists(store, editor);
    store::loadKaoSlots(store, kaoSlots);
    store::loadLastKao(store, editor);

    // A list has kStoredEntries empty entries after the load, not none, even though no key exists.
    for (int c = 0; c < kao::kColumns; ++c)
        QCOMPARE(editor.list(c).entries(), QStringList(kao::kStoredEntries, QString()));
    for (int s = 0; s < kao::kSlots; ++s) QCOMPARE(kaoSlots.slot(s), kao::Kao{});
    QCOMPARE(editor.lastKao(), kao::Kao{});
    QVERIFY(!store.readDate(Area::Picoran, k(keys::kUser), k(keys::kInitDate)).isValid());
    // A missing key gives back the caller's default unchanged.
    QCOMPARE(store.read(Area::Common, k(keys::kUser), k(keys::kName), "your name"), "your name");
}

void TestSettingsStore::buhinListsRoundTrip_data() {
    QTest::addColumn<int>("length");
    // Entries 16 to 19 have no key and are lost on the way; the first 16 come back.
    QTest::newRow("grown to 20: first 16 stored") << 20;
    // Keys 14 and 15 are still written, with empty values, so that no older entry can show through
    // there.
    QTest::newRow("shrunk to 14: two empty keys") << 14;
    QTest::newRow("exactly 16") << 16;
    QTest::newRow("empty list") << 0;
}

void TestSettingsStore::buhinListsRoundTrip() {
    QFETCH(int, length);
    SettingsStore store(m_dir->path());
    kao::FaceEditor editor;
    for (int c = 0; c < kao::kColumns; ++c) {
        QStringList entries;
        // Each entry carries its own column and number, such as c7e15, so a swapped index would
        // show in the comparison.
        for (int e = 0; e < length; ++e) entries << QStringLiteral("c%1e%2").arg(c).arg(e);
        editor.setEntries(c, entries);
    }
    store::saveBuhinLists(store, editor);

    auto back = reopen(store);
    QVERIFY(back);
    kao::FaceEditor loaded;
    store::loadBuhinLists(*back, loaded);
    for (int c = 0; c < kao::kColumns; ++c) {
        QStringList expected;
        // The expected list has kStoredEntries entries whatever the length was. With length 14 the
        // last two are empty, with length 0 all of them are.
        for (int e = 0; e < kao::kStoredEntries; ++e)
            expected << (e < length ? QStringLiteral("c%1e%2").arg(c).arg(e) : QString());
        QCOMPARE(loaded.list(c).entries(), expected);
    }
    // Every key c/0 .. c/15 is written, even the empty ones; nothing past 15.
    const QString raw = rawFile(Area::Picoran);
    // The slash between column and entry stands as a backslash in the file. The line feed in front
    // ties the match to the start of a line, so 17\15 would not pass for 7\15.
    QVERIFY(raw.contains(QLatin1String("\n7\\15=")));
    QVERIFY(!raw.contains(QLatin1String("\\16=")));
    // Numbers are written without padding: the first entry is 0, not 00.
    QVERIFY(!raw.contains(QLatin1String("\\00=")));
}

void TestSettingsStore::loadOverwritesOnlyFirstSixteen() {
    SettingsStore store(m_dir->path());
    // Only this one key is stored, so entries 1 to 15 of the list are missing from the store.
    store.write(Area::Picoran, k(keys::kCboBuhin), keys::indexKey(2, 0), "stored");
    kao::FaceEditor editor;
    QStringList mine;
    // Two entries more than the store holds, to see what the load does beyond its range.
    for (int e = 0; e < 18; ++e) mine << QStringLiteral("mine%1").arg(e);
    editor.setEntries(2, mine);

    store::loadBuhinLists(store, editor);

    QCOMPARE(editor.list(2).size(), 18);
    QCOMPARE(editor.list(2).at(0), "stored");
    // The missing key replaces mine1 with an empty entry; the old text does not stay.
    QCOMPARE(editor.list(2).at(1), QString());
    QCOMPARE(editor.list(2).at(15), QString());
    // Index 16 lies past the stored range, so the load leaves it alone and the list keeps its 18
    // entries.
    QCOMPARE(editor.list(2).at(16), "mine16");
}

void TestSettingsStore::kaoSlotsAndLastKaoRoundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("japanese") << QStringLiteral("（＾ｏ＾）ﾉ～");
    QTest::newRow("comma") << QStringLiteral("a,b");
    QTest::newRow("double quote") << QStringLiteral("\"");
    QTest::newRow("leading and trailing spaces") << QStringLiteral("  ^ ");
    QTest::newRow("backslash and slash") << QStringLiteral("\\/");
    QTest::newRow("ini specials") << QStringLiteral("=;#[x]@");
    // QSettings writes an invalid value as @Invalid(), so a text that begins with an at sign has
    // to be escaped to come back as text.
    QTest::newRow("at sign first") << QStringLiteral("@Invalid()");
    // Must come back as the same word, not turned into a boolean and written in another form.
    QTest::newRow("true as a part") << QStringLiteral("true");
}

void TestSettingsStore::kaoSlotsAndLastKaoRoundTrip() {
    QFETCH(QString, text);
    SettingsStore store(m_dir->path());
    kao::FaceEditor editor;
    kao::KaoSlots kaoSlots(editor);
    for (int s = 0; s < kao::kSlots; ++s) {
        kao::Kao face;
        // The number makes every part of every slot different: slot 0 holds 0 to 7, slot 1 holds 8
        // to 15, and so on.
        for (int c = 0; c < kao::kColumns; ++c) face[c] = text + QString::number(s * 8 + c);
        kaoSlots.setSlot(s, face);
    }
    // Empty parts between filled ones show that each part keeps its column and the gaps are not
    // closed up.
    const kao::Kao last{text, "", text, "", "", "", "", text};
    store::saveKaoSlots(store, kaoSlots);
    store::saveLastKao(store, last);

    auto back = reopen(store);
    QVERIFY(back);
    kao::FaceEditor loadedEditor;
    kao::KaoSlots loaded(loadedEditor);
    store::loadKaoSlots(*back, loaded);
    store::loadLastKao(*back, loadedEditor);
    for (int s = 0; s < kao::kSlots; ++s) QCOMPARE(loaded.slot(s), kaoSlots.slot(s));
    QCOMPARE(loadedEditor.lastKao(), last);
    // Loading fills the kaoSlots only; the buttons are refreshed by the start-up.
    QCOMPARE(loaded.caption(0), QString());
    // The key is the slot and then the column, so slot 15, column 7 holds the number 15 * 8 + 7 =
    // 127.
    QCOMPARE(back->read(Area::Picoran, k(keys::kKao), "15/7", {}), text + "127");
}

void TestSettingsStore::faceHistoryRoundTrip() {
    SettingsStore store(m_dir->path());
    kao::FaceHistory history;
    // The second face has an equals sign, quotes and a semicolon, which all mean something in an
    // INI file. The outer two have spaces at both ends that must survive.
    for (const char* face : {" (^o^) ", "=\"quoted\";", " (;_;) "})
        history.add(QString::fromUtf8(face));
    store::saveFaceHistory(store, history);
    auto back = reopen(store);
    QVERIFY(back);
    kao::FaceHistory loaded;
    store::loadFaceHistory(*back, loaded);
    QCOMPARE(loaded.faces(), history.faces());
    // A section of its own: the program's other sections are as they were.
    const QString raw = rawFile(Area::Picoran);
    QVERIFY(raw.startsWith(QLatin1String("[history]\n")));
    // None of the faces contains a bracket, so the count is the number of section headers.
    QCOMPARE(raw.count(QLatin1Char('[')), 1);
    // The face added last is stored under 0, so the history is written newest first.
    QCOMPARE(back->read(Area::Picoran, k(keys::kHistory), "0", {}), " (;_;) ");
    // The default does not come back, so the key exists: places without a face are written as
    // empty values, up to 31 at least.
    QCOMPARE(back->read(Area::Picoran, k(keys::kHistory), "31", "missing"), QString());
}

void TestSettingsStore::controlCharsDroppedOnLoad_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("loaded");
    // Only the escape character itself goes. The printable rest of the sequence stays as ordinary
    // text.
    QTest::newRow("escape sequence") << QStringLiteral("(\x1b[31m") << QStringLiteral("([31m");
    QTest::newRow("bell") << QStringLiteral(")\a") << QStringLiteral(")");
    QTest::newRow("carriage return and line feed")
        << QStringLiteral("c\rd\ne") << QStringLiteral("cde");
    // The length is given because the text starts with a NUL, which would otherwise end it at
    // once. The seven units are NUL, a, tab, b, unit separator, DEL and ^.
    QTest::newRow("NUL, tab, unit separator, DEL")
        << QString::fromUtf16(u"\0a\tb\x1f\x7f^", 7) << QStringLiteral("ab^");
    QTest::newRow("next line and line separator, which break a line as well")
        << QString::fromUtf16(u"a\u0085b\u2028c") << QStringLiteral("abc");
    QTest::newRow("only control characters") << QStringLiteral("\x1b\x07") << QString();
    QTest::newRow("the rest kept") << QStringLiteral(" （\x1bω) ") << QStringLiteral(" （ω) ");
    // Ideographic, no-break and em spaces are not control characters, and faces may use them for
    // their width.
    QTest::newRow("spaces of every width kept") << QString::fromUtf16(u"\u3000(\u00A0)\u2003")
                                                << QString::fromUtf16(u"\u3000(\u00A0)\u2003");
}

// A hand-edited or damaged store must not put an escape sequence into a face.
void TestSettingsStore::controlCharsDroppedOnLoad() {
    QFETCH(QString, stored);
    QFETCH(QString, loaded);
    SettingsStore store(m_dir->path());
    for (int c = 0; c < kao::kColumns; ++c) {
        // The same text goes to all three places that hold parts of faces, since each has a load
        // function of its own that must drop the characters.
        store.write(Area::Picoran, k(keys::kCboBuhin), keys::indexKey(c, 3), stored);
        store.write(Area::Picoran, k(keys::kKao), keys::indexKey(9, c), stored);
        store.write(Area::Picoran, k(keys::kLastKao), QString::number(c), stored);
    }
    auto back = reopen(store);
    QVERIFY(back);
    // The store itself hands the text back unchanged, so the characters are dropped in the load
    // functions. Code that calls read() directly gets them as stored.
    QCOMPARE(back->read(Area::Picoran, k(keys::kKao), "9/0", {}), stored);
    kao::FaceEditor editor;
    kao::KaoSlots kaoSlots(editor);
    store::loadBuhinLists(*back, editor);
    store::loadKaoSlots(*back, kaoSlots);
    store::loadLastKao(*back, editor);
    for (int c = 0; c < kao::kColumns; ++c) {
        QCOMPARE(editor.list(c).at(3), loaded);
        QCOMPARE(kaoSlots.slot(9)[c], loaded);
        QCOMPARE(editor.lastKao()[c], loaded);
    }
}

void TestSettingsStore::textForms_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // The names are local to this function, and textForms() compares with the bare numbers 0, 1
    // and 2, so the order here must stay in step with it.
    enum { Bool, Int, Twips };
    QTest::newRow("true") << int(Bool) << 1.0 << "True";
    QTest::newRow("false") << int(Bool) << 0.0 << "False";
    QTest::newRow("integer") << int(Int) << 14.0 << "14";
    QTest::newRow("negative integer") << int(Int) << -3.0 << "-3";
    QTest::newRow("whole twips") << int(Twips) << 5430.0 << "5430";
    QTest::newRow("fractional twips") << int(Twips) << 1234.5 << "1234.5";
    QTest::newRow("negative twips") << int(Twips) << -120.0 << "-120";
    // 1000 / 3 is 333.33333... as a double, but only seven significant digits are written, as for
    // a single-precision number.
    QTest::newRow("twips single precision") << int(Twips) << 1000.0 / 3 << "333.3333";
}

void TestSettingsStore::textForms() {
    QFETCH(int, kind);
    QFETCH(double, value);
    QFETCH(QString, text);
    SettingsStore store(m_dir->path());
    const QString section = k(keys::kFormRCon), key = k(keys::kLeft);
    if (kind == 0) store.writeBool(Area::Picoran, section, key, value != 0);
    if (kind == 1) store.writeInt(Area::Picoran, section, key, int(value));
    if (kind == 2) store.writeTwips(Area::Picoran, section, key, value);
    auto back = reopen(store);
    QVERIFY(back);
    // Read as plain text, without the typed readers, so this checks the exact spelling in the
    // file. An unwritten key would give "missing".
    QCOMPARE(back->read(Area::Picoran, section, key, "missing"), text);
}

void TestSettingsStore::readBool_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("expected");
    // In the rows with a readable value the default is the opposite of the expected result, so a
    // pass cannot come from the default.
    QTest::newRow("False") << "False" << true << false;
    QTest::newRow("True") << "True" << false << true;
    QTest::newRow("false") << "false" << true << false;
    QTest::newRow("TRUE") << "TRUE" << false << true;
    QTest::newRow("1") << "1" << false << true;
    // Both 1 and -1 count as true, next to the words in any mix of upper and lower case shown
    // here.
    QTest::newRow("-1") << "-1" << false << true;
    QTest::newRow("0") << "0" << true << false;
    QTest::newRow("abc, default true") << "abc" << true << true;
    QTest::newRow("abc, default false") << "abc" << false << false;
    // An empty value counts as unreadable, not as false, so the default stands.
    QTest::newRow("empty text") << "" << true << true;
}

void TestSettingsStore::readBool() {
    QFETCH(QString, stored);
    QFETCH(bool, def);
    QFETCH(bool, expected);
    SettingsStore store(m_dir->path());
    store.write(Area::Picoran, k(keys::kFormMain), k(keys::kRCon), stored);
    QCOMPARE(store.readBool(Area::Picoran, k(keys::kFormMain), k(keys::kRCon), def), expected);
    // This key is never written, so the default must come back even though the section exists.
    QCOMPARE(store.readBool(Area::Picoran, k(keys::kFormMain), k(keys::kMnuMe), def), def);
}

void TestSettingsStore::readInt_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("clm 8") << k(keys::kClm) << "8" << 8;
    QTest::newRow("clm 1") << k(keys::kClm) << "1" << 1;
    QTest::newRow("clm not numeric") << k(keys::kClm) << "abc" << 4;
    // A readable number, but not one of the allowed 1, 2, 4 and 8, so the default 4 is used.
    QTest::newRow("clm 3, no menu item") << k(keys::kClm) << "3" << 4;
    QTest::newRow("clm empty") << k(keys::kClm) << "" << 4;
    QTest::newRow("clm too big for int") << k(keys::kClm) << "4294967300" << 4;
    QTest::newRow("font 14") << k(keys::kFont) << "14" << 14;
    // 99 is not among 6, 10 and 14, so the default 10 is used; the nearest allowed value, 14, is
    // not.
    QTest::newRow("font 99") << k(keys::kFont) << "99" << 10;
    QTest::newRow("font 10.5") << k(keys::kFont) << "10.5" << 10;
}

void TestSettingsStore::readInt() {
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(int, expected);
    SettingsStore store(m_dir->path());
    store.write(Area::Picoran, k(keys::kFormRCon), key, stored);
    const bool clm = key == k(keys::kClm);
    // The braces list the values the caller can handle. A stored number outside them falls back to
    // the default before it, so callers need no check of their own.
    const int value = clm ? store.readInt(Area::Picoran, k(keys::kFormRCon), key, 4, {1, 2, 4, 8})
                          : store.readInt(Area::Picoran, k(keys::kFormRCon), key, 10, {6, 10, 14});
    QCOMPARE(value, expected);
}

void TestSettingsStore::readTwips_data() {
    QTest::addColumn<QString>("stored");  // null: the key is missing
    QTest::addColumn<double>("def");
    QTest::addColumn<double>("expected");
    QTest::newRow("stored") << "5430" << 100.0 << 5430.0;
    QTest::newRow("fraction") << "1234.5" << 100.0 << 1234.5;
    QTest::newRow("not numeric") << "abc" << 100.0 << 100.0;
    QTest::newRow("nan") << "nan" << 100.0 << 100.0;
    QTest::newRow("infinite") << "inf" << 100.0 << 100.0;
    QTest::newRow("missing") << QString() << 2400.0 << 2400.0;
    // Even the default is rounded: 1000 / 3 comes back as the single-precision value of 333.3333,
    // not as the double that was passed in.
    QTest::newRow("missing, default rounded like stored text")
        << QString() << 1000.0 / 3 << double(333.3333f);
}

void TestSettingsStore::readTwips() {
    QFETCH(QString, stored);
    QFETCH(double, def);
    QFETCH(double, expected);
    SettingsStore store(m_dir->path());
    // A null string means no key at all, while an empty one would be written as an empty value.
    if (!stored.isNull()) store.write(Area::Picoran, k(keys::kFormMain), k(keys::kTop), stored);
    QCOMPARE(store.readTwips(Area::Picoran, k(keys::kFormMain), k(keys::kTop), def), expected);
}

void TestSettingsStore::readDate_data() {
    QTest::addColumn<QString>("stored");  // null: the key is missing
    QTest::addColumn<bool>("firstRun");
    QTest::newRow("missing") << QString() << true;
    // A stored 0 counts as no date, the same as a missing key.
    QTest::newRow("zero") << "0" << true;
    // Some text is there, so the program has run before. The result has to be a valid date even
    // though the text cannot be read as one.
    QTest::newRow("unreadable: still an earlier run") << "not a date" << false;
    QTest::newRow("iso date and time") << "2026-12-20T06:24:56" << false;
}

void TestSettingsStore::readDate() {
    QFETCH(QString, stored);
    QFETCH(bool, firstRun);
    SettingsStore store(m_dir->path());
    if (!stored.isNull()) store.write(Area::Picoran, k(keys::kUser), k(keys::kInitDate), stored);
    const QDateTime date = store.readDate(Area::Picoran, k(keys::kUser), k(keys::kInitDate));
    // Only validity is compared, since that is how a first run is told from a later one. Which
    // date stands in for unreadable text is left open.
    QCOMPARE(!date.isValid(), firstRun);
}

void TestSettingsStore::dateRoundTrip() {
    SettingsStore store(m_dir->path());
    // Whole seconds in local time, because the stored text has neither milliseconds nor a time
    // zone; a time with milliseconds would not compare equal afterwards.
    const QDateTime when(QDate(2026, 12, 20), QTime(6, 24, 56));
    store.writeDate(Area::Picoran, k(keys::kUser), k(keys::kInitDate), when);
    auto back = reopen(store);
    QVERIFY(back);
    QCOMPARE(back->readDate(Area::Picoran, k(keys::kUser), k(keys::kInitDate)), when);
    QCOMPARE(back->read(Area::Picoran, k(keys::kUser), k(keys::kInitDate), {}),
             "2026-12-20T06:24:56");
}

void TestSettingsStore::areasAreSeparateFiles() {
    SettingsStore store(m_dir->path());
    store.write(Area::Common, k(keys::kUser), k(keys::kName), "guest");
    store.write(Area::Common, k(keys::kPath), k(keys::kPicoran), "/opt/picoran");
    store.writeBool(Area::Picoran, k(keys::kFormMain), k(keys::kRCon), false);
    QVERIFY(store.sync());
    // The user section was written first but stands second: the file has its sections sorted by
    // name, with a blank line between them.
    QCOMPARE(rawFile(Area::Common), "[path]\npicoran=/opt/picoran\n\n[user]\nname=guest\n");
    QCOMPARE(rawFile(Area::Picoran), "[formmain]\nrcon=False\n");
    // The same section and key exist in the other area, yet nothing of it is visible here.
    QCOMPARE(store.read(Area::Picoran, k(keys::kUser), k(keys::kName), "none"), "none");
}

void TestSettingsStore::syncReportsFailedFile() {
    // A folder below a plain file can never be created, not even by root.
    QFile blocker(m_dir->filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsStore store(blocker.fileName() + "/conf");
    // Only the common area is changed, so its file is the one that must be named as failed.
    store.write(Area::Common, k(keys::kUser), k(keys::kName), "guest");
    QString failed = "untouched";
    QVERIFY(!store.sync(&failed));
    QCOMPARE(failed, store.fileName(Area::Common));

    SettingsStore good(m_dir->path());
    good.write(Area::Common, k(keys::kUser), k(keys::kName), "guest");
    failed = "untouched";
    QVERIFY(good.sync(&failed));
    // On success the argument is left as it was, so a caller must look at the returned value and
    // not at the text.
    QCOMPARE(failed, "untouched");
}

void TestSettingsStore::damagedStoreIsKeptAside_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readable");  // "kao/0/0" as read from what was left
    // The literal is split because E is a hex digit and would be taken into \x7f. The length of 10
    // is needed for the two NUL bytes inside.
    QTest::newRow("binary garbage") << QByteArray(
                                           "\x7f"
                                           "ELF\x02\x01\x00\x00\xff\xfe",
                                           10)
                                    << QString();
    // The broken header does not stop the reading: the sound section after it still gives its
    // value.
    QTest::newRow("section without its bracket")
        << QByteArray("[formmain\ntop=1\n[kao]\n0\\0=(\n") << "(";
    // The last key has neither its number nor an equals sign. The complete line before it is still
    // read.
    QTest::newRow("cut short inside a key") << QByteArray("[kao]\n0\\0=(\n0\\") << "(";
    // Byte 0x83 cannot start a UTF-8 character and becomes U+FFFD, while 0x6e is a plain n. The
    // value is therefore kept, though changed, and only the file set aside has the original bytes.
    QTest::newRow("not UTF-8 (Shift-JIS)") << QByteArray("[kao]\n0\\0=\x83\x6e\n") << "\uFFFDn";
}

// A file that is not the store as written must not be taken for an empty one and written
// over: it is renamed aside first, and what could be read is kept.
void TestSettingsStore::damagedStoreIsKeptAside() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readable);
    const QString path = m_dir->filePath("BKHpicoran.conf");
    QVERIFY(putFile(bytes));

    // Has to stand before the store is made, since the file is read and the warning given in the
    // constructor. Qt Test also fails the test if the message never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be read as settings"));
    SettingsStore store(m_dir->path());
    QCOMPARE(store.keptAside().size(), 1);
    const SettingsStore::KeptAside aside = store.keptAside().first();
    QCOMPARE(aside.file, path);
    // The new name is the old path with a date and time added, in the form
    // BKHpicoran.conf.20261220-062456. The path is escaped because its dots would match any
    // character.
    QVERIFY2(QRegularExpression(QRegularExpression::escape(path) + "\\.\\d{8}-\\d{6}$")
                 .match(aside.keptAs)
                 .hasMatch(),
             qPrintable(aside.keptAs));
    QFile kept(aside.keptAs);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The file set aside must be the old one byte for byte, so that parts the store could not read
    // can still be recovered by hand.
    QCOMPARE(kept.readAll(), bytes);
    QCOMPARE(store.read(Area::Picoran, k(keys::kKao), "0/0", {}), readable);

    // Saving after the damage must give a file with both the rescued value and the new one, and
    // that file must then read without being set aside again.
    store.writeInt(Area::Picoran, k(keys::kFormRCon), k(keys::kClm), 8);
    QVERIFY(store.sync());
    auto back = reopen(store);
    QVERIFY(back->keptAside().isEmpty());
    QCOMPARE(back->read(Area::Picoran, k(keys::kKao), "0/0", {}), readable);
    QCOMPARE(back->readInt(Area::Picoran, k(keys::kFormRCon), k(keys::kClm), 4), 8);
}

void TestSettingsStore::notDamaged_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("comments and blank lines") << QByteArray("; mine\n\n[kao]\n; x\n0\\0=(\n");
    // A byte order mark and CR LF line ends are what some text editors leave behind, so they must
    // not count as damage.
    QTest::newRow("CR LF line ends and a byte order mark")
        << QByteArray("\xef\xbb\xbf[kao]\r\n0\\0=(\r\n");
}

void TestSettingsStore::notDamaged() {
    QFETCH(QByteArray, bytes);
    QVERIFY(putFile(bytes));
    SettingsStore store(m_dir->path());
    QVERIFY(store.keptAside().isEmpty());
    // The exact list shows that no copy was made and that the file itself is still there under its
    // name.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"BKHpicoran.conf"});
}

void TestSettingsStore::folderInPlaceOfTheFile() {
    QVERIFY(QDir(m_dir->path()).mkdir("BKHpicoran.conf"));
    SettingsStore store(m_dir->path());
    // A folder is not a damaged settings file, so it is not renamed and nothing is reported as
    // kept aside.
    QVERIFY(store.keptAside().isEmpty());
    // The returned text is meant for the user; it says that there is a folder of the same name.
    QCOMPARE(store.checkWritable(), QStringLiteral("同じ名前のフォルダーがあります。"));
    store.write(Area::Picoran, k(keys::kKao), "0/0", "(");
    QString failed;
    QVERIFY(!store.sync(&failed));
    QCOMPARE(failed, store.fileName(Area::Picoran));
    // The failed sync must leave the folder in place and not replace it with a file.
    QVERIFY(QFileInfo(failed).isDir());
}

void TestSettingsStore::sameFileAsTheSettingsLibrary_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("(^o^)");
    QTest::newRow("japanese and an emoji") << QStringLiteral("（＾ｏ＾）ﾉ～😀");
    QTest::newRow("empty") << QString();
    QTest::newRow("comma, semicolon, equals") << QStringLiteral("a,b;c=d");
    QTest::newRow("quotes and backslashes") << QStringLiteral("\"\\\\\"");
    QTest::newRow("spaces around") << QStringLiteral("  ^ ");
    QTest::newRow("at sign first") << QStringLiteral("@Variant(x)");
    // The literal is split so that a and 9 are not taken into the hex escapes before them. The
    // same trap exists in the file, where a hex digit right after an escaped character would be
    // read as part of its code.
    QTest::newRow("control characters, hex digits after") << QString::fromUtf16(
        u"\x01"
        "a\x1f"
        "9\t\n\r\x7f",
        8);
    QTest::newRow("NUL inside") << QString::fromUtf16(
        u"a\0"
        "b1",
        4);
}

// Written the same, byte for byte, as the settings library writes a fresh file: stores from
// before keep loading, and a store written now loads in a build that still uses the library.
void TestSettingsStore::sameFileAsTheSettingsLibrary() {
    QFETCH(QString, text);
    const QString theirs = m_dir->filePath("theirs.conf");
    // The order is mixed on purpose: 0/10 stands before 0/2, where text order and number order
    // differ, and the sections are not alphabetical. The byte comparison below thus covers the
    // order of keys and sections too.
    const QStringList paths{"kao/0/0",      "kao/0/10",      "kao/0/2",
                            "formmain/top", "user/initdate", "cbobuhin/7/15"};
    {
        // QSettings writes its file at the latest when it is destroyed, so the inner block has to
        // end before the file is read.
        QSettings library(theirs, QSettings::IniFormat);
        // The path is added to the text so that every key has a value of its own and a mix-up
        // would show.
        for (const QString& p : paths) library.setValue(p, text + p);
    }
    SettingsStore store(m_dir->path());
    for (const QString& p : paths)
        store.write(Area::Picoran, p.section('/', 0, 0), p.section('/', 1), text + p);
    QVERIFY(store.sync());
    QFile file(theirs);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(rawFile(Area::Picoran).toUtf8(), file.readAll());
    SettingsStore back(m_dir->path());
    for (const QString& p : paths)
        QCOMPARE(back.read(Area::Picoran, p.section('/', 0, 0), p.section('/', 1), "missing"),
                 text + p);
}

void TestSettingsStore::readsWhatTheSettingsLibraryReads_data() {
    QTest::addColumn<QByteArray>("file");
    // QSettings takes an unquoted comma as a separator and returns a list. The store has only
    // text, so it must give the words joined by commas.
    QTest::newRow("list of words") << QByteArray("[kao]\n0\\0=a, b ,c\n");
    QTest::newRow("quoted over two lines") << QByteArray("[kao]\n0\\0=\"a\nb\"\n");
    QTest::newRow("comment after the value") << QByteArray("[kao]\n0\\0=a ;b\n");
    QTest::newRow("escapes") << QByteArray("[kao]\n0\\0=\\x41\\101\\q\\\"\\t.\n");
    QTest::newRow("line continued") << QByteArray("[kao]\n0\\0=a\\\nb\n");
    QTest::newRow("doubled at sign") << QByteArray("[kao]\n0\\0=@@x\n");
    QTest::newRow("byte array") << QByteArray("[kao]\n0\\0=@ByteArray(x)\n");
    // %6B is the percent-encoded k, so this is the section kao under another spelling.
    QTest::newRow("escaped section name") << QByteArray("[%6Bao]\n0\\0=x\n");
    QTest::newRow("later key wins") << QByteArray("[kao]\n0\\0=x\n[kao]\n0\\0=y\n");
    QTest::newRow("spaces around key and value") << QByteArray("[ kao ]\n 0\\0 =  v  \n");
}

void TestSettingsStore::readsWhatTheSettingsLibraryReads() {
    QFETCH(QByteArray, file);
    QVERIFY(putFile(file));
    // The library reads the same file and supplies the expected value, so the rows need none of
    // their own.
    QSettings library(m_dir->filePath("BKHpicoran.conf"), QSettings::IniFormat);
    const QVariant value = library.value("kao/0/0");
    // A list is joined with bare commas first, because QVariant::toString() gives an empty string
    // for a list of several words.
    const QString expected = value.typeId() == QMetaType::QStringList
                                 ? value.toStringList().join(u',')
                                 : value.toString();
    SettingsStore store(m_dir->path());
    QCOMPARE(store.read(Area::Picoran, k(keys::kKao), "0/0", "missing"), expected);
}

void TestSettingsStore::boundedValues_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("note");
    QTest::newRow("50 MB") << QByteArray(50 << 20, 'x') << false << "too long";
    // One byte over the limit. Together with the next row it fixes the boundary: 65536 bytes are
    // the most a value may have.
    QTest::newRow("64 KiB and one byte") << QByteArray(65537, 'x') << false << "too long";
    QTest::newRow("64 KiB") << QByteArray(65536, 'x') << true << "";
    // A QDataStream that claims a 4 GB string: never handed to a reader that believes it.
    QTest::newRow("variant claiming 4 GB")
        << QByteArray("@Variant(\\0\\0\\0\\n\\xff\\xff\\xff\\xfe)") << false << "type";
    QTest::newRow("date and time") << QByteArray("@DateTime(\\0\\0\\0\\x10\\0)") << false << "type";
    QTest::newRow("rectangle") << QByteArray("@Rect(1 2 3 4)") << false << "type";
}

void TestSettingsStore::boundedValues() {
    QFETCH(QByteArray, value);
    QFETCH(bool, loaded);
    QFETCH(QString, note);
    // A second, ordinary key follows the value under test, to show that a refused value does not
    // stop the reading of the rest.
    QVERIFY(putFile("[kao]\n0\\0=" + value + "\n0\\1=kept\n"));
    if (!note.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("kao/0/0: .*" + note));
    SettingsStore store(m_dir->path());
    // A refused value is not damage to the file: it costs one warning and that key, and the file
    // keeps its name.
    QVERIFY(store.keptAside().isEmpty());
    QCOMPARE(store.read(Area::Picoran, k(keys::kKao), "0/0", "missing"),
             loaded ? QString::fromLatin1(value) : "missing");
    QCOMPARE(store.read(Area::Picoran, k(keys::kKao), "0/1", {}), "kept");
    // Changes the store so that the sync has something to save; the checks below then see what a
    // rewrite does with the refused value.
    store.write(Area::Picoran, k(keys::kKao), "0/2", "new");
    QVERIFY(store.sync());
    // Too long: not written back. A typed value stays as it was, unread.
    const QString raw = rawFile(Area::Picoran);
    // Holds for the accepted 64 KiB value as well, whose note is empty: it must be in the file.
    QCOMPARE(raw.contains(QLatin1String(value)), note != "too long");
    QVERIFY(raw.contains("0\\2=new"));
}

void TestSettingsStore::settingsFolder_data() {
    QTest::addColumn<QByteArray>("xdg");   // null: unset
    QTest::addColumn<QByteArray>("home");  // null: unset
    QTest::addColumn<QString>("folder");   // "PASSWD": the password database's home + .config
    QTest::newRow("XDG_CONFIG_HOME") << QByteArray("/x/conf") << QByteArray("/h") << "/x/conf";
    QTest::newRow("HOME") << QByteArray() << QByteArray("/h") << "/h/.config";
    // The XDG Base Directory specification calls for relative paths to be ignored, so HOME decides
    // here.
    QTest::newRow("relative XDG_CONFIG_HOME ignored")
        << QByteArray("conf") << QByteArray("/h") << "/h/.config";
    QTest::newRow("HOME unset") << QByteArray() << QByteArray() << "PASSWD";
    // The byte arrays are empty but not null, so both variables are set to nothing instead of
    // being removed. That must lead to the same folder as when they are unset.
    QTest::newRow("HOME empty") << QByteArray("") << QByteArray("") << "PASSWD";
}

void TestSettingsStore::settingsFolder() {
    QFETCH(QByteArray, xdg);
    QFETCH(QByteArray, home);
    QFETCH(QString, folder);
    // Both variables belong to the whole process, so later tests would see the changes if they
    // were not put back.
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME"), savedHome = qgetenv("HOME");
    auto set = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("XDG_CONFIG_HOME", xdg);
    set("HOME", home);
    // The result is only held here and compared after the variables are restored, since a failing
    // check returns from the function at once.
    const QString found = store::settingsFolder();
    qputenv("XDG_CONFIG_HOME", savedXdg);
    qputenv("HOME", savedHome);
    if (folder == "PASSWD") {
        // With no usable variable the home folder comes from the password database entry of the
        // user running the test, so the expected path is worked out here and not written in the
        // row.
        const passwd* entry = ::getpwuid(::getuid());
        QVERIFY(entry);
        folder = QFile::decodeName(entry->pw_dir) + "/.config";
    }
    // Cleaning removes doubled slashes: a home folder of / would otherwise give //.config.
    QCOMPARE(found, QDir::cleanPath(folder));
}

void TestSettingsStore::syncBeyondFileSizeLimitFails() {
    SettingsStore store(m_dir->path());
    store.write(Area::Picoran, k(keys::kKao), "0/0", "(");
    QVERIFY(store.sync());
    // The state after a good save is the yardstick: the failed save below must leave exactly these
    // bytes.
    const QString before = rawFile(Area::Picoran);
    // Qt itself would commit the cut file and report success; the old file must stay.
    for (int i = 0; i < 200; ++i)
        store.write(Area::Picoran, k(keys::kKao), keys::indexKey(i / 8, i % 8), "(^o^)");
    QString failed;
    {
        // Each of the 200 lines takes at least 10 bytes, as in 0\0=(^o^) with its line feed, so
        // the new file needs over 2000 and cannot fit in 600. The block keeps the limit to this
        // one sync.
        testing::FileSizeLimit limit(600, true);
        QVERIFY(limit.isSet());
        QVERIFY(!store.sync(&failed));
    }
    QCOMPARE(failed, store.fileName(Area::Picoran));
    QCOMPARE(rawFile(Area::Picoran), before);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"

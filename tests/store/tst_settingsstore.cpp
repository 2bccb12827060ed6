// SPDX-License-Identifier: MIT
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "kao/faceeditor.h"
#include "kao/kaoslots.h"
#include "store/filesizelimit.h"
#include "store/keys.h"
#include "store/settingsstore.h"

using store::Area;
using store::SettingsStore;
namespace keys = store::keys;

namespace {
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
    void syncAfterFileThatDidNotParse();
    void syncBeyondFileSizeLimitFails();

  private:
    std::unique_ptr<SettingsStore> reopen(SettingsStore& store);
    QString rawFile(Area area) const;

    QTemporaryDir m_xdg;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<std::unique_ptr<QTemporaryDir>> m_reopened;
};

void TestSettingsStore::initTestCase() {
    QVERIFY(m_xdg.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_xdg.path()));
    SettingsStore store;
    QCOMPARE(store.fileName(Area::Picoran), m_xdg.filePath("BKHpicoran.conf"));
    QCOMPARE(store.fileName(Area::Common), m_xdg.filePath("BKHcommon.conf"));
}

void TestSettingsStore::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->path());
}

std::unique_ptr<SettingsStore> TestSettingsStore::reopen(SettingsStore& store) {
    // QSettings caches files per path, so a copy in a new folder proves what is on disk.
    if (!store.sync()) return nullptr;
    auto copy = std::make_unique<QTemporaryDir>();
    for (Area area : {Area::Picoran, Area::Common}) {
        const QString from = store.fileName(area);
        const QString name = from.section(QLatin1Char('/'), -1);
        if (QFile::exists(from) && !QFile::copy(from, copy->filePath(name))) return nullptr;
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, copy->path());
    m_reopened.push_back(std::move(copy));
    return std::make_unique<SettingsStore>();
}

QString TestSettingsStore::rawFile(Area area) const {
    QFile file(m_dir->filePath(area == Area::Picoran ? "BKHpicoran.conf" : "BKHcommon.conf"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TestSettingsStore::freshStoreIsEmpty() {
    SettingsStore store;
    kao::FaceEditor editor;
    kao::KaoSlots kaoSlots(editor);
    kaoSlots.setSlot(3, kao::Kao{"(", "", "^", "o", "^", "", "", ")"});
    editor.setLastKao(kao::Kao{"x", "x", "x", "x", "x", "x", "x", "x"});

    store::loadBuhinLists(store, editor);
    store::loadKaoSlots(store, kaoSlots);
    store::loadLastKao(store, editor);

    for (int c = 0; c < kao::kColumns; ++c)
        QCOMPARE(editor.list(c).entries(), QStringList(kao::kStoredEntries, QString()));
    for (int s = 0; s < kao::kSlots; ++s) QCOMPARE(kaoSlots.slot(s), kao::Kao{});
    QCOMPARE(editor.lastKao(), kao::Kao{});
    QVERIFY(!store.readDate(Area::Picoran, k(keys::kUser), k(keys::kInitDate)).isValid());
    QCOMPARE(store.read(Area::Common, k(keys::kUser), k(keys::kName), "your name"), "your name");
}

void TestSettingsStore::buhinListsRoundTrip_data() {
    QTest::addColumn<int>("length");
    QTest::newRow("grown to 20: first 16 stored") << 20;
    QTest::newRow("shrunk to 14: two empty keys") << 14;
    QTest::newRow("exactly 16") << 16;
    QTest::newRow("empty list") << 0;
}

void TestSettingsStore::buhinListsRoundTrip() {
    QFETCH(int, length);
    SettingsStore store;
    kao::FaceEditor editor;
    for (int c = 0; c < kao::kColumns; ++c) {
        QStringList entries;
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
        for (int e = 0; e < kao::kStoredEntries; ++e)
            expected << (e < length ? QStringLiteral("c%1e%2").arg(c).arg(e) : QString());
        QCOMPARE(loaded.list(c).entries(), expected);
    }
    // Every key c/0 .. c/15 is written, even the empty ones; nothing past 15.
    const QString raw = rawFile(Area::Picoran);
    QVERIFY(raw.contains(QLatin1String("\n7\\15=")));
    QVERIFY(!raw.contains(QLatin1String("\\16=")));
    QVERIFY(!raw.contains(QLatin1String("\\00=")));
}

void TestSettingsStore::loadOverwritesOnlyFirstSixteen() {
    SettingsStore store;
    store.write(Area::Picoran, k(keys::kCboBuhin), keys::indexKey(2, 0), "stored");
    kao::FaceEditor editor;
    QStringList mine;
    for (int e = 0; e < 18; ++e) mine << QStringLiteral("mine%1").arg(e);
    editor.setEntries(2, mine);

    store::loadBuhinLists(store, editor);

    QCOMPARE(editor.list(2).size(), 18);
    QCOMPARE(editor.list(2).at(0), "stored");
    QCOMPARE(editor.list(2).at(1), QString());
    QCOMPARE(editor.list(2).at(15), QString());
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
    QTest::newRow("at sign first") << QStringLiteral("@Invalid()");
    QTest::newRow("true as a part") << QStringLiteral("true");
}

void TestSettingsStore::kaoSlotsAndLastKaoRoundTrip() {
    QFETCH(QString, text);
    SettingsStore store;
    kao::FaceEditor editor;
    kao::KaoSlots kaoSlots(editor);
    for (int s = 0; s < kao::kSlots; ++s) {
        kao::Kao face;
        for (int c = 0; c < kao::kColumns; ++c) face[c] = text + QString::number(s * 8 + c);
        kaoSlots.setSlot(s, face);
    }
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
    QCOMPARE(back->read(Area::Picoran, k(keys::kKao), "15/7", {}), text + "127");
}

void TestSettingsStore::controlCharsDroppedOnLoad_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("loaded");
    QTest::newRow("escape sequence") << QStringLiteral("(\x1b[31m") << QStringLiteral("([31m");
    QTest::newRow("bell") << QStringLiteral(")\a") << QStringLiteral(")");
    QTest::newRow("carriage return and line feed")
        << QStringLiteral("c\rd\ne") << QStringLiteral("cde");
    QTest::newRow("NUL, tab, unit separator, DEL")
        << QString::fromUtf16(u"\0a\tb\x1f\x7f^", 7) << QStringLiteral("ab^");
    QTest::newRow("only control characters") << QStringLiteral("\x1b\x07") << QString();
    QTest::newRow("the rest kept") << QStringLiteral(" （\x1bω) ") << QStringLiteral(" （ω) ");
}

// A hand-edited or damaged store must not put an escape sequence into a face.
void TestSettingsStore::controlCharsDroppedOnLoad() {
    QFETCH(QString, stored);
    QFETCH(QString, loaded);
    SettingsStore store;
    for (int c = 0; c < kao::kColumns; ++c) {
        store.write(Area::Picoran, k(keys::kCboBuhin), keys::indexKey(c, 3), stored);
        store.write(Area::Picoran, k(keys::kKao), keys::indexKey(9, c), stored);
        store.write(Area::Picoran, k(keys::kLastKao), QString::number(c), stored);
    }
    auto back = reopen(store);
    QVERIFY(back);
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
    enum { Bool, Int, Twips };
    QTest::newRow("true") << int(Bool) << 1.0 << "True";
    QTest::newRow("false") << int(Bool) << 0.0 << "False";
    QTest::newRow("integer") << int(Int) << 14.0 << "14";
    QTest::newRow("negative integer") << int(Int) << -3.0 << "-3";
    QTest::newRow("whole twips") << int(Twips) << 5430.0 << "5430";
    QTest::newRow("fractional twips") << int(Twips) << 1234.5 << "1234.5";
    QTest::newRow("negative twips") << int(Twips) << -120.0 << "-120";
    QTest::newRow("twips single precision") << int(Twips) << 1000.0 / 3 << "333.3333";
}

void TestSettingsStore::textForms() {
    QFETCH(int, kind);
    QFETCH(double, value);
    QFETCH(QString, text);
    SettingsStore store;
    const QString section = k(keys::kFormRCon), key = k(keys::kLeft);
    if (kind == 0) store.writeBool(Area::Picoran, section, key, value != 0);
    if (kind == 1) store.writeInt(Area::Picoran, section, key, int(value));
    if (kind == 2) store.writeTwips(Area::Picoran, section, key, value);
    auto back = reopen(store);
    QVERIFY(back);
    QCOMPARE(back->read(Area::Picoran, section, key, "missing"), text);
}

void TestSettingsStore::readBool_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("expected");
    QTest::newRow("False") << "False" << true << false;
    QTest::newRow("True") << "True" << false << true;
    QTest::newRow("false") << "false" << true << false;
    QTest::newRow("TRUE") << "TRUE" << false << true;
    QTest::newRow("1") << "1" << false << true;
    QTest::newRow("-1") << "-1" << false << true;
    QTest::newRow("0") << "0" << true << false;
    QTest::newRow("abc, default true") << "abc" << true << true;
    QTest::newRow("abc, default false") << "abc" << false << false;
    QTest::newRow("empty text") << "" << true << true;
}

void TestSettingsStore::readBool() {
    QFETCH(QString, stored);
    QFETCH(bool, def);
    QFETCH(bool, expected);
    SettingsStore store;
    store.write(Area::Picoran, k(keys::kFormMain), k(keys::kRCon), stored);
    QCOMPARE(store.readBool(Area::Picoran, k(keys::kFormMain), k(keys::kRCon), def), expected);
    QCOMPARE(store.readBool(Area::Picoran, k(keys::kFormMain), k(keys::kMnuMe), def), def);
}

void TestSettingsStore::readInt_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("clm 8") << k(keys::kClm) << "8" << 8;
    QTest::newRow("clm 1") << k(keys::kClm) << "1" << 1;
    QTest::newRow("clm not numeric") << k(keys::kClm) << "abc" << 4;
    QTest::newRow("clm 3, no menu item") << k(keys::kClm) << "3" << 4;
    QTest::newRow("clm empty") << k(keys::kClm) << "" << 4;
    QTest::newRow("clm too big for int") << k(keys::kClm) << "4294967300" << 4;
    QTest::newRow("font 14") << k(keys::kFont) << "14" << 14;
    QTest::newRow("font 99") << k(keys::kFont) << "99" << 10;
    QTest::newRow("font 10.5") << k(keys::kFont) << "10.5" << 10;
}

void TestSettingsStore::readInt() {
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(int, expected);
    SettingsStore store;
    store.write(Area::Picoran, k(keys::kFormRCon), key, stored);
    const bool clm = key == k(keys::kClm);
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
    QTest::newRow("missing, default rounded like stored text")
        << QString() << 1000.0 / 3 << double(333.3333f);
}

void TestSettingsStore::readTwips() {
    QFETCH(QString, stored);
    QFETCH(double, def);
    QFETCH(double, expected);
    SettingsStore store;
    if (!stored.isNull()) store.write(Area::Picoran, k(keys::kFormMain), k(keys::kTop), stored);
    QCOMPARE(store.readTwips(Area::Picoran, k(keys::kFormMain), k(keys::kTop), def), expected);
}

void TestSettingsStore::readDate_data() {
    QTest::addColumn<QString>("stored");  // null: the key is missing
    QTest::addColumn<bool>("firstRun");
    QTest::newRow("missing") << QString() << true;
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("unreadable: still an earlier run") << "not a date" << false;
    QTest::newRow("iso date and time") << "2026-12-20T06:24:56" << false;
}

void TestSettingsStore::readDate() {
    QFETCH(QString, stored);
    QFETCH(bool, firstRun);
    SettingsStore store;
    if (!stored.isNull()) store.write(Area::Picoran, k(keys::kUser), k(keys::kInitDate), stored);
    const QDateTime date = store.readDate(Area::Picoran, k(keys::kUser), k(keys::kInitDate));
    QCOMPARE(!date.isValid(), firstRun);
}

void TestSettingsStore::dateRoundTrip() {
    SettingsStore store;
    const QDateTime when(QDate(2026, 12, 20), QTime(6, 24, 56));
    store.writeDate(Area::Picoran, k(keys::kUser), k(keys::kInitDate), when);
    auto back = reopen(store);
    QVERIFY(back);
    QCOMPARE(back->readDate(Area::Picoran, k(keys::kUser), k(keys::kInitDate)), when);
    QCOMPARE(back->read(Area::Picoran, k(keys::kUser), k(keys::kInitDate), {}),
             "2026-12-20T06:24:56");
}

void TestSettingsStore::areasAreSeparateFiles() {
    SettingsStore store;
    store.write(Area::Common, k(keys::kUser), k(keys::kName), "guest");
    store.write(Area::Common, k(keys::kPath), k(keys::kPicoran), "/opt/picoran");
    store.writeBool(Area::Picoran, k(keys::kFormMain), k(keys::kRCon), false);
    QVERIFY(store.sync());
    QCOMPARE(rawFile(Area::Common), "[path]\npicoran=/opt/picoran\n\n[user]\nname=guest\n");
    QCOMPARE(rawFile(Area::Picoran), "[formmain]\nrcon=False\n");
    QCOMPARE(store.read(Area::Picoran, k(keys::kUser), k(keys::kName), "none"), "none");
}

void TestSettingsStore::syncReportsFailedFile() {
    // A folder below a plain file can never be created, not even by root.
    QFile blocker(m_dir->filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker.fileName() + "/conf");
    SettingsStore store;
    store.write(Area::Common, k(keys::kUser), k(keys::kName), "guest");
    QString failed = "untouched";
    QVERIFY(!store.sync(&failed));
    QCOMPARE(failed, store.fileName(Area::Common));

    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->path());
    SettingsStore good;
    good.write(Area::Common, k(keys::kUser), k(keys::kName), "guest");
    failed = "untouched";
    QVERIFY(good.sync(&failed));
    QCOMPARE(failed, "untouched");
}

void TestSettingsStore::syncAfterFileThatDidNotParse() {
    // A section header without its bracket: Qt reads what it can and flags the file.
    QFile file(m_dir->filePath("BKHpicoran.conf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[formmain\ntop=1\n[formrcon]\nclm=2\n");
    file.close();
    SettingsStore store;
    QCOMPARE(store.readInt(Area::Picoran, k(keys::kFormRCon), k(keys::kClm), 4), 2);
    store.writeInt(Area::Picoran, k(keys::kFormRCon), k(keys::kClm), 8);
    QString failed = "untouched";
    QVERIFY(store.sync(&failed));
    QCOMPARE(failed, "untouched");
    QVERIFY(rawFile(Area::Picoran).contains("clm=8"));
}

void TestSettingsStore::syncBeyondFileSizeLimitFails() {
    SettingsStore store;
    store.write(Area::Picoran, k(keys::kKao), "0/0", "(");
    QVERIFY(store.sync());
    const QString before = rawFile(Area::Picoran);
    // Qt itself would commit the cut file and report success; the old file must stay.
    for (int i = 0; i < 200; ++i)
        store.write(Area::Picoran, k(keys::kKao), keys::indexKey(i / 8, i % 8), "(^o^)");
    QString failed;
    {
        testing::FileSizeLimit limit(600, true);
        QVERIFY(limit.isSet());
        QVERIFY(!store.sync(&failed));
    }
    QCOMPARE(failed, store.fileName(Area::Picoran));
    QCOMPARE(rawFile(Area::Picoran), before);
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"

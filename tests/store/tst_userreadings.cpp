// SPDX-License-Identifier: MIT
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "store/sentcounts.h"
#include "store/settingsstore.h"
#include "store/userreadings.h"

using store::Area;
using store::SettingsStore;
using store::UserReadings;

class TestUserReadings final : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void roundTrip_data();
    void roundTrip();
    void saveReplacesEverything();
    void handEditedStore();
    void fromInput_data();
    void fromInput();
    void sentCountsKeepTheHistorysFaces();

  private:
    // A second store on the same folder reads the files from disk.
    std::unique_ptr<SettingsStore> reopen(SettingsStore& store) {
        return store.sync() ? std::make_unique<SettingsStore>(m_dir->path()) : nullptr;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestUserReadings::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestUserReadings::roundTrip_data() {
    QTest::addColumn<QString>("face");
    QTest::addColumn<QStringList>("readings");
    QTest::newRow("plain") << u"(^o^)"_qs << QStringList{u"わらい"_qs};
    QTest::newRow("several readings") << u"(;_;)"_qs << QStringList{u"なく"_qs, u"なみだ"_qs};
    QTest::newRow("slashes and backslashes")
        << u"＼(^o^)／ \\(^_^)/"_qs << QStringList{u"ばんざい"_qs};
    QTest::newRow("ini syntax in the face") << u"[x]=\"a\";#,b"_qs << QStringList{u"え"_qs};
    QTest::newRow("spaces kept in the face") << u" m(_ _)m "_qs << QStringList{u"ごめん"_qs};
    QTest::newRow("wide characters") << u"ʕ•ᴥ•ʔ🐾"_qs << QStringList{u"くま"_qs};
}

void TestUserReadings::roundTrip() {
    QFETCH(QString, face);
    QFETCH(QStringList, readings);
    SettingsStore store(m_dir->path());
    const UserReadings saved{{face, readings}, {u"(=^・^=)"_qs, {u"ねこ"_qs}}};
    store::saveUserReadings(store, saved);
    const auto copy = reopen(store);
    QVERIFY(copy);
    QCOMPARE(store::loadUserReadings(*copy), saved);
}

void TestUserReadings::saveReplacesEverything() {
    SettingsStore store(m_dir->path());
    store::saveUserReadings(store,
                            {{u"a"_qs, {u"あ"_qs}}, {u"b"_qs, {u"い"_qs}}, {u"c"_qs, {u"う"_qs}}});
    store::saveUserReadings(store, {{u"b"_qs, {u"え"_qs}}, {u"d"_qs, {}}});
    const auto copy = reopen(store);
    QVERIFY(copy);
    QCOMPARE(store::loadUserReadings(*copy), (UserReadings{{u"b"_qs, {u"え"_qs}}}));
}

void TestUserReadings::handEditedStore() {
    SettingsStore store(m_dir->path());
    const QString yomi = QStringLiteral("yomi");
    store.write(Area::Picoran, yomi, "count", "999999");
    store.write(Area::Picoran, yomi, "0/0", u"(^\x1b[2J^)"_qs);
    store.write(Area::Picoran, yomi, "0/1", u"ニコ  nyan"_qs);
    store.write(Area::Picoran, yomi, "1/0", u"(x_x)"_qs);  // no reading: skipped
    store.write(Area::Picoran, yomi, "2/1", u"あ"_qs);     // no face: skipped
    store.write(Area::Picoran, yomi, "3/0", u"(-_-)"_qs);
    store.write(Area::Picoran, yomi, "3/1", QString(200, u'あ'));
    const UserReadings loaded = store::loadUserReadings(store);
    QCOMPARE(loaded.keys(), (QStringList{u"(-_-)"_qs, u"(^[2J^)"_qs}));
    QCOMPARE(loaded.value(u"(^[2J^)"_qs), (QStringList{u"にこ"_qs, u"にゃん"_qs}));
    QCOMPARE(loaded.value(u"(-_-)"_qs), QStringList{QString(store::kMaxReadingLength, u'あ')});
    store.write(Area::Picoran, yomi, "count", "x");
    QVERIFY(store::loadUserReadings(store).isEmpty());
}

void TestUserReadings::fromInput_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("readings");
    QTest::newRow("one") << u"わらい"_qs << QStringList{u"わらい"_qs};
    QTest::newRow("separators") << u"わらい、にこにこ,えがお　にこ"_qs
                                << QStringList{u"わらい"_qs, u"にこにこ"_qs, u"えがお"_qs,
                                               u"にこ"_qs};
    QTest::newRow("romaji and katakana")
        << u"warai ワライ ﾆｺ"_qs << QStringList{u"わらい"_qs, u"にこ"_qs};
    QTest::newRow("nothing") << u" 、 "_qs << QStringList{};
}

void TestUserReadings::fromInput() {
    QFETCH(QString, typed);
    QFETCH(QStringList, readings);
    QCOMPARE(store::readingsFromInput(typed), readings);
}

void TestUserReadings::sentCountsKeepTheHistorysFaces() {
    SettingsStore store(m_dir->path());
    const store::SentCounts counts{{u"(^o^)"_qs, 5}, {u"(;_;)"_qs, 2}, {u"gone"_qs, 9}};
    // The history holds faces as sent, spaces and all; "gone" fell out of it.
    store::saveSentCounts(store, counts, {u" (;_;) "_qs, u"(^o^)"_qs, u" (^o^) "_qs, u"new"_qs});
    auto copy = reopen(store);
    QVERIFY(copy);
    QCOMPARE(store::loadSentCounts(*copy), (store::SentCounts{{u"(^o^)"_qs, 5}, {u"(;_;)"_qs, 2}}));
    copy->write(Area::Picoran, u"sentcount"_qs, u"1/1"_qs, u"-3"_qs);
    QCOMPARE(store::loadSentCounts(*copy).keys(), QStringList{u"(;_;)"_qs});
}

QTEST_GUILESS_MAIN(TestUserReadings)
#include "tst_userreadings.moc"

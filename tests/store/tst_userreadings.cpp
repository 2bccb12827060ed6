// SPDX-License-Identifier: MIT
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "kao/faceeditor.h"
#include "kao/kaoslots.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "store/user/sentcounts.h"
#include "store/user/userreadings.h"

using namespace Qt::StringLiterals;

using store::Area;
using store::SettingsStore;
using store::UserReadings;

// Checks how readings and sent counts survive being stored, by saving through one SettingsStore
// and loading through a second one on the same folder. init() makes a new folder before each test
// function and each data row, so no case sees another's entries. Some cases write raw entries with
// store.write() to imitate a store edited by hand or written earlier, and fromInput() tests the
// parsing of typed readings without a store.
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
    void aFaceWithATabKeepsItsReadings();

  private:
    // A second store on the same folder reads the files from disk.
    std::unique_ptr<SettingsStore> reopen(SettingsStore& store) {
        // The sync comes first, so the second store finds on disk what the first one was given. A
        // failed sync gives null, so callers check the pointer before they use it.
        return store.sync() ? std::make_unique<SettingsStore>(m_dir->path()) : nullptr;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestUserReadings::init() {
    // Assigning the new folder destroys the one of the case before, and its files with it.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestUserReadings::roundTrip_data() {
    QTest::addColumn<QString>("face");
    QTest::addColumn<QStringList>("readings");
    QTest::newRow("plain") << u"(^o^)"_s << QStringList{u"わらい"_s};
    QTest::newRow("several readings") << u"(;_;)"_s << QStringList{u"なく"_s, u"なみだ"_s};
    QTest::newRow("slashes and backslashes")
        << u"＼(^o^)／ \\(^_^)/"_s << QStringList{u"ばんざい"_s};
    // Brackets, equals sign, quotes, semicolon and hash have a meaning of their own in an ini file
    // and must come back as plain text.
    QTest::newRow("ini syntax in the face") << u"[x]=\"a\";#,b"_s << QStringList{u"え"_s};
    QTest::newRow("spaces kept in the face") << u" m(_ _)m "_s << QStringList{u"ごめん"_s};
    // The paw print lies outside the basic plane and takes two UTF-16 units, which must not be
    // split or lost.
    QTest::newRow("wide characters") << u"ʕ•ᴥ•ʔ🐾"_s << QStringList{u"くま"_s};
}

void TestUserReadings::roundTrip() {
    QFETCH(QString, face);
    QFETCH(QStringList, readings);
    SettingsStore store(m_dir->path());
    // The second face shows that the row's face does not disturb its neighbour.
    const UserReadings saved{{face, readings}, {u"(=^・^=)"_s, {u"ねこ"_s}}};
    store::saveUserReadings(store, saved);
    const auto copy = reopen(store);
    QVERIFY(copy);
    QCOMPARE(store::loadUserReadings(*copy), saved);
}

void TestUserReadings::saveReplacesEverything() {
    SettingsStore store(m_dir->path());
    store::saveUserReadings(store, {{u"a"_s, {u"あ"_s}}, {u"b"_s, {u"い"_s}}, {u"c"_s, {u"う"_s}}});
    // The second save is shorter than the first, so "a" and "c" must not linger as old entries.
    // "b" gets its new reading in place of the old one, and "d", which has no readings, is not
    // loaded at all.
    store::saveUserReadings(store, {{u"b"_s, {u"え"_s}}, {u"d"_s, {}}});
    const auto copy = reopen(store);
    QVERIFY(copy);
    QCOMPARE(store::loadUserReadings(*copy), (UserReadings{{u"b"_s, {u"え"_s}}}));
}

void TestUserReadings::handEditedStore() {
    SettingsStore store(m_dir->path());
    const QString yomi = QStringLiteral("yomi");
    // Entry n has its face at n/0 and its readings from n/1 on. The count claims far more entries
    // than the four begun below, and the load must still return just the two complete ones.
    store.write(Area::Picoran, yomi, "count", "999999");
    store.write(Area::Picoran, yomi, "0/0", u"(^\x1b[2J^)"_s);
    store.write(Area::Picoran, yomi, "0/1", u"ニコ  nyan"_s);
    store.write(Area::Picoran, yomi, "1/0", u"(x_x)"_s);  // no reading: skipped
    store.write(Area::Picoran, yomi, "2/1", u"あ"_s);     // no face: skipped
    store.write(Area::Picoran, yomi, "3/0", u"(-_-)"_s);
    store.write(Area::Picoran, yomi, "3/1", QString(200, u'あ'));
    const UserReadings loaded = store::loadUserReadings(store);
    // The keys come in sorted order, not in stored order: "-" sorts before "^", though that face
    // was entry 3. The escape character is gone from the other face, while the printable "[2J"
    // after it stays.
    QCOMPARE(loaded.keys(), (QStringList{u"(-_-)"_s, u"(^[2J^)"_s}));
    // "ニコ  nyan" is split at the spaces, the double space adds no empty reading, and both parts
    // become hiragana.
    QCOMPARE(loaded.value(u"(^[2J^)"_s), (QStringList{u"にこ"_s, u"にゃん"_s}));
    QCOMPARE(loaded.value(u"(-_-)"_s), QStringList{QString(store::kMaxReadingLength, u'あ')});
    // A count that is not a number loads nothing, although the entries are still there.
    store.write(Area::Picoran, yomi, "count", "x");
    QVERIFY(store::loadUserReadings(store).isEmpty());
}

void TestUserReadings::fromInput_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("readings");
    QTest::newRow("one") << u"わらい"_s << QStringList{u"わらい"_s};
    QTest::newRow("separators") << u"わらい、にこにこ,えがお　にこ"_s
                                << QStringList{u"わらい"_s, u"にこにこ"_s, u"えがお"_s, u"にこ"_s};
    QTest::newRow("romaji and katakana")
        << u"warai ワライ ﾆｺ"_s << QStringList{u"わらい"_s, u"にこ"_s};
    QTest::newRow("nothing") << u" 、 "_s << QStringList{};
}

void TestUserReadings::fromInput() {
    QFETCH(QString, typed);
    QFETCH(QStringList, readings);
    QCOMPARE(store::readingsFromInput(typed), readings);
}

void TestUserReadings::sentCountsKeepTheHistorysFaces() {
    SettingsStore store(m_dir->path());
    const store::SentCounts counts{{u"(^o^)"_s, 5}, {u"(;_;)"_s, 2}, {u"gone"_s, 9}};
    // The history holds faces as sent, spaces and all; "gone" fell out of it.
    store::saveSentCounts(store, counts, {u" (;_;) "_s, u"(^o^)"_s, u" (^o^) "_s, u"new"_s});
    auto copy = reopen(store);
    QVERIFY(copy);
    // " (;_;) " in the history matches the count for "(;_;)", and "(^o^)" occurs there twice but
    // gives one entry. "gone" is dropped despite its 9, and "new" has no count to save.
    QCOMPARE(store::loadSentCounts(*copy), (store::SentCounts{{u"(^o^)"_s, 5}, {u"(;_;)"_s, 2}}));
    // This overwrites the count of "(^o^)"; a negative count makes the load skip that face and
    // keep the other.
    copy->write(Area::Picoran, u"sentcount"_s, u"1/1"_s, u"-3"_s);
    QCOMPARE(store::loadSentCounts(*copy).keys(), QStringList{u"(;_;)"_s});
}

// A store written before the part boxes refused tabs: the face loads without them, and the
// readings given to it, and to the face it now equals, stay with it.
void TestUserReadings::aFaceWithATabKeepsItsReadings() {
    SettingsStore store(m_dir->path());
    const kao::Kao tabbed{"", "(", u"\t^"_s, "o", u"^\t"_s, "", ")", ""};
    // The parts go straight into the store as row 0, past the editor, so the tabs reach the file.
    for (int c = 0; c < kao::kColumns; ++c)
        store.write(Area::Picoran, u"kao"_s, store::keys::indexKey(0, c), tabbed[c]);
    store::saveUserReadings(store,
                            {{kao::concat(tabbed), {u"わらい"_s}}, {u"(^o^)"_s, {u"にこ"_s}}});
    const auto copy = reopen(store);
    QVERIFY(copy);
    kao::FaceEditor editor;
    kao::KaoSlots faceSlots(editor);
    store::loadKaoSlots(*copy, faceSlots);
    faceSlots.refreshKaoButton(0);
    QCOMPARE(faceSlots.caption(0), u"(^o^)"_s);
    const UserReadings loaded = store::loadUserReadings(*copy);
    QCOMPARE(loaded.keys(), QStringList{u"(^o^)"_s});
    // Without its tabs the first face equals "(^o^)", so two saved entries become one: the tabbed
    // face's "わらい" first, then "にこ".
    QCOMPARE(loaded.value(faceSlots.caption(0)), (QStringList{u"わらい"_s, u"にこ"_s}));
    // Loaded, the face is one the part boxes take as it stands.
    editor.setKao(faceSlots.slot(0));
    QCOMPARE(editor.currentKao(), faceSlots.slot(0));
}

QTEST_GUILESS_MAIN(TestUserReadings)
#include "tst_userreadings.moc"

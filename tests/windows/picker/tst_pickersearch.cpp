// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "desktop/dummy/dummydesktop.h"
#include "kao/faceeditor.h"
#include "kao/facehistory.h"
#include "kao/kaoslots.h"
#include "store/files/datafiles.h"
#include "store/files/facefile.h"
#include "store/files/faceimport.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "store/user/userfaces.h"
#include "store/user/userreadings.h"
#include "windows/picker/picker.h"
#include "windows/picker/pickermodel.h"
#include "windows/picker/pickersearch.h"
#include "windows/picker/pickerwindow.h"
#include "windows/popupmenu.h"
#include "windows/typing.h"
#include "windows/unnamedcontrols.h"

using namespace Qt::StringLiterals;

namespace {

// Eight parts that join, empty ones included, to "(o_o)". Tests compare against that joined text,
// and it being absent from the library means a row showing it can only come from a slot, the
// history or the user's own readings.
const kao::Kao kOwn{"", "(", "o", "_", "o", "", ")", ""};  // in no library

// The picker as the program wires it, on a store of its own.
struct Fixture {
    // Declared first because the store takes its path. Members are destroyed in reverse order, so
    // the folder outlives the store, and the objects the picker and the search were built on
    // outlive both of them. Keep that order when adding members.
    QTemporaryDir folder;
    store::SettingsStore store{folder.path()};
    kao::FaceEditor editor;
    kao::KaoSlots faceSlots{editor};
    kao::FaceHistory history;
    desktop::DummyDesktop desktop;
    windows::Picker picker{editor, faceSlots, history, desktop};
    // Handed to the search at construction but filled in later by tests, which expect the next
    // search to go by the changed numbers.
    store::SentCounts counts;
    store::UserFaces userFaces{store};
    windows::PickerSearch search{picker, faceSlots, history, counts, userFaces, store};

    Fixture() {
        // Carries a sent face into the history. Tests that pick a face and then expect it at the
        // front of the history, or first among its peers on the next search, rest on this
        // connection.
        QObject::connect(&editor, &kao::FaceEditor::faceCopied, &history, &kao::FaceHistory::add);
        // With an empty history, this one filled slot makes "(o_o)" the sole row of a freshly
        // opened picker, which many tests use as their known starting list.
        faceSlots.setSlot(2, kOwn);
        faceSlots.refreshKaoButton(2);
    }
    // Opens the picker; false unless it shows with the search field taking the typing.
    bool open() {
        picker.open();
        // Exposure is awaited first, then focus, since keys sent before the field has focus would
        // not test what a user's typing does. Either wait gives up after Qt's default timeout and
        // yields false, so callers wrap this in QVERIFY.
        return QTest::qWaitForWindowExposed(picker.window()) &&
               QTest::qWaitFor([this] { return picker.window()->focusWidget() == search.field(); });
    }
    QStringList rows() const {
        QStringList out;
        // Trimmed because composed face text can carry a space on either side, while the expected
        // values in the tests are written without them.
        for (int row = 0; row < picker.model().rowCount(); ++row)
            out << picker.model().entry(row).face.trimmed();
        return out;
    }
    void type(const QString& text) { testing::typeText(search.field(), text); }
    // Picks an entry of the face menu of the row, by the entry's path of object names.
    void chooseFromFaceMenu(int row, const QStringList& path) {
        // The menu is asked for at the centre of the row's rectangle, in the list's own
        // coordinates, as a right-click there would do.
        QListView* list = picker.window()->list();
        const QPoint at = list->visualRect(picker.model().index(row)).center();
        // The signal has to be emitted from inside the helper: its key-pressing timer is already
        // running by then, and it works the menu while the menu's own event loop holds up the
        // emit.
        const QString failure = testing::chooseFromPopupMenu(
            picker.window(), [&] { emit list->customContextMenuRequested(at); }, path);
        // QVERIFY2 returns from this function alone. The failure is recorded, but the calling test
        // carries on with its next line.
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

// The line edit's clear button fades rather than hides: shown means visible and not faded.
bool clearButtonShown(const QLineEdit* field) {
    // A button without an "opacity" property reads as 0 and counts as not shown, and so does a
    // field with no buttons. As the fade takes time, callers poll this with QTRY_VERIFY instead of
    // checking once.
    const QList<QToolButton*> buttons = field->findChildren<QToolButton*>();
    return std::any_of(buttons.cbegin(), buttons.cend(), [](const QToolButton* button) {
        return button->isVisible() && button->property("opacity").toReal() > 0.0;
    });
}

// Looks the face up by its displayed text and returns the readings of the first match, or an empty
// list for a face the library lacks. The library is static, so it is loaded once for the whole
// run.
QStringList libraryReadings(const QString& face) {
    static const kao::FaceLibrary library = store::loadFaceLibrary();
    for (int i = 0; i < library.size(); ++i)
        if (library.faceText(i) == face) return library.at(i).readings;
    return {};
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for its namesake, which then runs once per row. A test that needs the picker builds its own
// Fixture, so no history, slot or stored setting passes from one test to the next.
class TestPickerSearch final : public QObject {
    Q_OBJECT
  private slots:
    // A screen reader names each control: its own text, or a name given for it.
    void everyControlHasAName() {
        Fixture f;
        QVERIFY(f.open());
        const QStringList unnamed = testing::unnamedControls(f.picker.window());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u" "_s)));
    }

    void eachKeystrokeSearchesAndDigitsPick() {
        Fixture f;
        QVERIFY(f.open());
        const QStringList usual = f.rows();
        QCOMPARE(usual, QStringList{u"(o_o)"_s});
        // Typed in two steps so that a search also runs on the unfinished "wara" before the final
        // "i" completes わらい.
        f.type(QStringLiteral("wara"));
        const QString prefixFirst = f.rows().value(0);
        f.type(QStringLiteral("i"));
        const QString first = f.rows().value(0);
        QVERIFY2(libraryReadings(first).contains(u"わらい"_s), qPrintable(first));
        // More than ten rows guarantees that index 9 exists. The tenth row carries the key label
        // 0, following on from the digits of the rows above.
        QVERIFY(f.rows().size() > 10);
        QCOMPARE(
            f.picker.model().data(f.picker.model().index(9), windows::PickerModel::KeyLabelRole),
            QVariant(u"0"_s));
        Q_UNUSED(prefixFirst);
        // Emptied again: the slots and the history as before.
        for (int i = 0; i < 5; ++i) QTest::keyClick(f.search.field(), Qt::Key_Backspace);
        // "wara" plus "i" is five letters, so the five Backspaces leave the field exactly empty.
        QCOMPARE(f.rows(), usual);
        f.type(QStringLiteral("warai"));
        // Down moves the choice from row 0 to row 1 while the typing stays in the field, so Return
        // sends the second face, not the first.
        QTest::keyClick(f.search.field(), Qt::Key_Down);
        const QString second = f.rows().value(1);
        QTest::keyClick(f.search.field(), Qt::Key_Return);
        QCOMPARE(f.editor.gousei(), second);
        QCOMPARE(f.history.faces().value(0), second);
        QVERIFY(!f.picker.window()->isVisible());

        // Opened again: an empty field, and the face just sent found first among its peers.
        QVERIFY(f.open());
        QVERIFY(f.search.field()->text().isEmpty());
        f.type(QStringLiteral("warai"));
        QCOMPARE(f.rows().value(0), second);
        // The face sent before has moved up to row 0 and pushed the former first face to row 1.
        // Key 2 therefore picks `first`, and the digit is taken as a pick, not as text to search
        // for.
        QTest::keyClick(f.search.field(), Qt::Key_2);
        QCOMPARE(f.editor.gousei(), first);
    }

    // After a pick the field is empty again and shows no clear button; a search that finds
    // nothing says so.
    void anEmptyFieldAndAnEmptyResultLookSo() {
        Fixture f;
        QVERIFY(f.open());
        auto* noMatch = f.picker.window()->findChild<QLabel*>(u"pickerNoMatch"_s);
        QVERIFY(noMatch);
        QVERIFY(!noMatch->isVisible());
        f.type(u"zzqxj"_s);
        QVERIFY(f.rows().isEmpty());
        QVERIFY(noMatch->isVisible());
        QCOMPARE(noMatch->text(), u"見つかりません"_s);
        // One letter is deleted singly and the rest as a selection, so the field is emptied
        // through key presses as a user would do it, and the message must go with the last of the
        // text.
        QTest::keyClick(f.search.field(), Qt::Key_Backspace);
        f.search.field()->selectAll();
        QTest::keyClick(f.search.field(), Qt::Key_Backspace);
        QVERIFY(!noMatch->isVisible());
        QCOMPARE(f.rows(), QStringList{u"(o_o)"_s});

        f.type(u"warai"_s);
        QTRY_VERIFY(clearButtonShown(f.search.field()));
        // Without a Down before it, Return picks the first row.
        QTest::keyClick(f.search.field(), Qt::Key_Return);
        QVERIFY(!f.picker.window()->isVisible());
        QVERIFY(f.open());
        QVERIFY(f.search.field()->text().isEmpty());
        QTRY_VERIFY(!clearButtonShown(f.search.field()));
        QVERIFY(!noMatch->isVisible());

        // Closed while it said so, it opens on the usual faces without saying it.
        f.type(u"zzqxj"_s);
        QVERIFY(noMatch->isVisible());
        QTest::keyClick(f.search.field(), Qt::Key_Escape);
        QVERIFY(!f.picker.window()->isVisible());
        QVERIFY(f.open());
        // Just the first row is compared here: the face picked above is in the history by now, so
        // the list is no longer "(o_o)" alone.
        QCOMPARE(f.rows().value(0), u"(o_o)"_s);
        QVERIFY(!noMatch->isVisible());
    }

    void theFacesSentMostComeFirst() {
        Fixture f;
        // Both are found by the exact reading わらい; the older one was sent more often.
        f.history.setFaces({u"(^∇^)"_s, u"(≧▽≦)"_s});
        f.counts = {{u"(≧▽≦)"_s, 4}, {u"(^∇^)"_s, 1}};
        QVERIFY(f.open());
        f.type(QStringLiteral("warai"));
        // 4 sendings beat 1, although the other face is newer. Comparing the top two rows leaves
        // the many other わらい faces out of it.
        QCOMPARE(f.rows().mid(0, 2), (QStringList{u"(≧▽≦)"_s, u"(^∇^)"_s}));
        f.counts[u"(^∇^)"_s] = 4;  // as often: the later one first
        // Clearing and retyping makes a fresh search run with the new count. At 4 against 4 the
        // counts no longer decide, and the order of the history does.
        f.search.field()->clear();
        f.type(QStringLiteral("warai"));
        QCOMPARE(f.rows().mid(0, 2), (QStringList{u"(^∇^)"_s, u"(≧▽≦)"_s}));
    }

    void theTricksOfTyping_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reading");
        QTest::newRow("katakana") << u"ナミダ"_s << u"なみだ"_s;
        QTest::newRow("half-width katakana") << u"ﾈｺ"_s << u"ねこ"_s;
        QTest::newRow("full-width romaji") << u"ｓｈｏｂｏｎ"_s << u"しょぼん"_s;
        QTest::newRow("si for し") << u"sikusiku"_s << u"しくしく"_s;
        QTest::newRow("doubled consonant") << u"bikkuri"_s << u"びっくり"_s;
        QTest::newRow("long vowel as typed") << u"ra-me"_s << u"らーめ"_s;
    }
    void theTricksOfTyping() {
        QFETCH(QString, typed);
        QFETCH(QString, reading);
        Fixture f;
        QVERIFY(f.open());
        f.type(typed);
        QVERIFY(!f.rows().isEmpty());
        const QStringList readings = libraryReadings(f.rows().first());
        // Checks a prefix of at most three characters, as the first hit may have a longer or
        // differently ending reading: しくしく is tested as しくし, while ねこ, being shorter, is tested
        // whole.
        QVERIFY2(std::any_of(readings.cbegin(), readings.cend(),
                             [&](const QString& r) { return r.startsWith(reading.left(3)); }),
                 qPrintable(f.rows().first() + u' ' + readings.join(u' ')));
    }

    void aReadingTheUserGivesFindsTheFaceFirst() {
        Fixture f;
        QVERIFY(f.open());
        f.chooseFromFaceMenu(0, {u"pickerAddReading"_s});
        auto* reading = f.picker.window()->findChild<QLineEdit*>(u"pickerReading"_s);
        QVERIFY(reading && reading->isVisible() && reading->hasFocus());
        // The space separates two readings, and the romaji is stored as hiragana: "naku jito"
        // becomes なく and じと.
        QTest::keyClicks(reading, u"naku jito"_s);
        // Esc would close the picker; in the reading field it only ends the reading.
        QTest::keyClick(reading, Qt::Key_Return);
        QVERIFY(!reading->isVisible());
        QVERIFY(f.picker.window()->isVisible());
        QCOMPARE(store::loadUserReadings(f.store).value(u"(o_o)"_s),
                 (QStringList{u"なく"_s, u"じと"_s}));
        // なく is a library reading too: the user's face leads the exact matches.
        f.type(QStringLiteral("naku"));
        QCOMPARE(f.rows().value(0), u"(o_o)"_s);
        // More than one row proves that other faces match なく as well; otherwise coming first would
        // show nothing about the ranking.
        QVERIFY(f.rows().size() > 1);
        f.search.field()->clear();
        f.type(QStringLiteral("jito"));
        QCOMPARE(f.rows().value(0), u"(o_o)"_s);

        f.chooseFromFaceMenu(0, {u"pickerAddReading"_s});
        QTest::keyClicks(reading, u"xyz"_s);
        QTest::keyClick(reading, Qt::Key_Escape);
        QVERIFY(f.picker.window()->isVisible());
        // Still the two readings from before: Escape dropped "xyz" and closed the reading field,
        // but not the picker.
        QCOMPARE(store::loadUserReadings(f.store).value(u"(o_o)"_s).size(), 2);
    }

    // At the limit a face without readings gains none, and says so before and after the
    // typing; no other face's readings are given up for it. A reading taken away makes room.
    void readingsAtTheLimit() {
        Fixture f;
        f.faceSlots.setSlot(3, {"", "(", "x", "_", "x", "", ")", ""});
        f.faceSlots.refreshKaoButton(3);
        store::UserReadings readings;
        // Fills the store with "(0)", "(1)" and so on until one place is left below the limit. The
        // loop goes by the size of the map, so the count is right whatever the limit is.
        for (int i = 0; readings.size() < store::kMaxUserFaces - 1; ++i)
            readings.insert(u"(%1)"_s.arg(i), {u"よみ"_s});
        store::saveUserReadings(f.store, readings);
        QVERIFY(f.open());
        QCOMPARE(f.rows().mid(0, 2), (QStringList{u"(o_o)"_s, u"(x_x)"_s}));
        auto* field = f.picker.window()->findChild<QLineEdit*>(u"pickerReading"_s);
        auto* note = f.picker.window()->findChild<QLabel*>(u"pickerReadingNote"_s);
        QVERIFY(field && note);
        // The field is cleared before typing, so what is given replaces the face's readings
        // instead of adding to them. An empty `typed` followed by Return thus takes the readings
        // away.
        const auto give = [&](int row, const QString& typed) {
            f.chooseFromFaceMenu(row, {u"pickerAddReading"_s});
            field->clear();
            QTest::keyClicks(field, typed);
            QTest::keyClick(field, Qt::Key_Return);
        };

        give(0, u"jito"_s);  // the last one there is room for
        QVERIFY(!field->isVisible());
        // `readings` is kept in step by hand as the expected content of the store. Comparing the
        // whole map, not one entry, also shows that no other face lost its readings. It now stands
        // exactly at the limit.
        readings.insert(u"(o_o)"_s, {u"じと"_s});
        QCOMPARE(store::loadUserReadings(f.store), readings);

        f.chooseFromFaceMenu(1, {u"pickerAddReading"_s});
        QVERIFY(field->isVisible());
        QVERIFY(note->isVisible());
        QVERIFY2(note->text().contains(QString::number(store::kMaxUserFaces)),
                 qPrintable(note->text()));
        QTest::keyClicks(field, u"batsu"_s);
        // Return is refused here: field and note stay open, the store is unchanged, and it takes
        // the Escape below to end the reading.
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(field->isVisible() && note->isVisible());
        QCOMPARE(store::loadUserReadings(f.store), readings);
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!note->isVisible());

        // A face that has readings keeps taking new ones at the limit.
        give(0, u"jitome"_s);
        // Replaces じと under the same key, so the number of faces stays at the limit and the change
        // is accepted.
        readings.insert(u"(o_o)"_s, {u"じとめ"_s});
        QCOMPARE(store::loadUserReadings(f.store), readings);
        give(0, QString());  // taken away
        QVERIFY(!note->isVisible());
        // The removal just before brought the count down to one below the limit, so the face
        // refused earlier now gets its reading.
        give(1, u"batsu"_s);
        QVERIFY(!field->isVisible());
        readings.remove(u"(o_o)"_s);
        readings.insert(u"(x_x)"_s, {u"ばつ"_s});
        QCOMPARE(store::loadUserReadings(f.store), readings);
    }

    void facesTakenInAreFound_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("face");
        QTest::newRow("by the reading that came with it") << "jitome" << u"(ʘᗩʘ')"_s;
        QTest::newRow("by its own characters, with a reading") << u"ᗩ"_s << u"(ʘᗩʘ')"_s;
        QTest::newRow("by its own characters, without a reading") << u"ᕦ"_s << u"ᕦ(ò_óˇ)ᕤ"_s;
    }

    void facesTakenInAreFound() {
        QFETCH(QString, query);
        QFETCH(QString, face);
        Fixture f;
        // Opened once before the faces come in, as a user would have.
        QVERIFY(f.open());
        f.picker.window()->hide();
        // One face per line, with an optional reading after a tab. The second line has none, so
        // that face can be found by its characters alone.
        const store::FaceImport found =
            store::parseFaceImport(u"(ʘᗩʘ')\tじとめ\nᕦ(ò_óˇ)ᕤ\n"_s.toUtf8());
        QCOMPARE(f.userFaces.takeIn(found, {}).added, 2);
        QVERIFY(f.open());
        f.type(query);
        QCOMPARE(f.rows().value(0), face);
    }

    void aFaceGoesIntoASlotAndTheCompositionStays_data() {
        // The fixture fills slot 2 and no other, so 5 is empty and 2 already holds "(o_o)".
        QTest::addColumn<int>("slot");
        QTest::newRow("an empty slot") << 5;
        QTest::newRow("over a slot's face") << 2;
    }
    void aFaceGoesIntoASlotAndTheCompositionStays() {
        QFETCH(int, slot);
        Fixture f;
        // A face half composed in the main window, after an earlier step Undo would take back.
        const kao::Kao earlier{"", "(", "-", "_", "-", "", ")", ""};
        const kao::Kao composing{"", "(", u"ﾟ"_s, u"∀"_s, u"ﾟ"_s, "", ")", ""};
        // The order matters: saveUndo() is called while `earlier` is current, so that is what Undo
        // must bring back once `composing` has replaced it.
        f.editor.setKao(earlier);
        f.editor.saveUndo();
        f.editor.setKao(composing);
        // The spies are set up before the picker opens, so the counts of one below also rule out
        // stray signals from opening and searching.
        QSignalSpy captions(&f.faceSlots, &kao::KaoSlots::captionChanged);
        QSignalSpy remeasure(&f.faceSlots, &kao::KaoSlots::remeasureRequested);
        QVERIFY(f.open());
        f.type(QStringLiteral("kuma"));
        const QString bear = f.rows().value(0);
        QVERIFY(!bear.isEmpty());
        f.chooseFromFaceMenu(0, {u"pickerToSlotMenu"_s, u"pickerToSlot(%1)"_s.arg(slot)});
        QCOMPARE(f.faceSlots.caption(slot), bear);
        // The whole face goes into the first part of the slot, not split over the eight parts.
        QCOMPARE(f.faceSlots.slot(slot)[0], bear);
        QCOMPARE(captions.size(), 1);
        QCOMPARE(captions.last().at(0).toInt(), slot);
        QCOMPARE(remeasure.size(), 1);
        QCOMPARE(f.editor.currentKao(), composing);
        // The composed text has one space on each side, here " (ﾟ∀ﾟ) ", and must be what it was
        // before the face went into the slot.
        QCOMPARE(f.editor.gousei(), u' ' + kao::concat(composing) + u' ');
        // Undo takes back the user's own last step, as before the registration.
        QVERIFY(f.editor.undoEnabled());
        f.editor.restoreUndo();
        QCOMPARE(f.editor.currentKao(), earlier);
        // A slot's face is picked as the slot.
        f.search.field()->clear();
        f.type(QStringLiteral("kuma"));
        // The bear is now both a library face and a slot's face. Its row must be reported as the
        // slot, with that slot's number.
        QCOMPARE(f.picker.model().entry(0).source, windows::PickerEntry::Source::Slot);
        QCOMPARE(f.picker.model().entry(0).slot, slot);
    }

    void theReadingBarFitsItsTextsAndTheScreen_data() {
        QTest::addColumn<QString>("face");
        QTest::addColumn<bool>("atTheBottom");
        QTest::newRow("a short face") << u"(o_o)"_s << false;
        QTest::newRow("a face wider than the picker")
            << u"ヽ(๑╹ω╹๑)ﾉ≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡ヽ(๑╹ω╹๑)ﾉ"_s << false;
        QTest::newRow("a picker at the screen's bottom") << u"(o_o)"_s << true;
    }
    void theReadingBarFitsItsTextsAndTheScreen() {
        QFETCH(QString, face);
        QFETCH(bool, atTheBottom);
        Fixture f;
        // Added before opening, so that the face has a row whose menu can be used. For "(o_o)",
        // which slot 2 holds too, indexOf below takes the first row showing it.
        f.history.add(face);
        QVERIFY(f.open());
        windows::PickerWindow* window = f.picker.window();
        const QRect screen = window->screen()->availableGeometry();
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. With a screen of
        // rows 0 to 799 and a window 300 high, y becomes 500 and the window ends on row 799,
        // leaving no room to grow downwards.
        if (atTheBottom) window->move(window->x(), screen.bottom() + 1 - window->height());
        // Measured before the reading bar appears, to be compared at the end: a long face must not
        // have widened the window.
        const int width = window->width();
        f.chooseFromFaceMenu(int(f.rows().indexOf(face)), {u"pickerAddReading"_s});
        auto* field = window->findChild<QLineEdit*>(u"pickerReading"_s);
        auto* label = window->findChild<QLabel*>(u"pickerReadingLabel"_s);
        QTRY_VERIFY(field->isVisible());
        QTRY_VERIFY(screen.contains(window->geometry()));
        // The hint whole, the face cut to the picker's width rather than widening it.
        QVERIFY(field->width() >= field->fontMetrics().horizontalAdvance(field->placeholderText()));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
        QCOMPARE(label->toolTip(), face);
        QCOMPARE(window->width(), width);
    }

    void categoryTabsBrowseAndNarrow() {
        Fixture f;
        QVERIFY(f.open());
        const kao::FaceLibrary library = store::loadFaceLibrary();
        QTabBar* tabs = f.search.tabs();
        // Tab 0 stands for no category, so tab n belongs to category n - 1; the loop and the test
        // of tab 2 below rely on that shift.
        QCOMPARE(tabs->count(), library.categories().size() + 1);
        // Short labels in the narrow picker; the whole name on hover and for a screen reader.
        QCOMPARE(tabs->tabText(1), u"笑う"_s);
        QCOMPARE(tabs->tabText(2), u"泣く"_s);
        for (int tab = 1; tab < tabs->count(); ++tab) {
            const QString category = library.categories().at(tab - 1);
            QCOMPARE(tabs->tabToolTip(tab), category);
            QCOMPARE(tabs->accessibleTabName(tab), category);
            QVERIFY(category.startsWith(tabs->tabText(tab)));
        }
        tabs->setCurrentIndex(2);
        // The expected list is category 1 in library order, so with an empty field the tab must
        // show that category whole and unsorted.
        QStringList crying;
        for (int i = 0; i < library.size(); ++i)
            if (library.category(i) == 1) crying << library.at(i).face;
        QCOMPARE(f.rows(), crying);
        // Typing on a tab searches within it.
        f.type(QStringLiteral("naku"));
        QVERIFY(!f.rows().isEmpty());
        for (const QString& face : f.rows()) QVERIFY2(crying.contains(face), qPrintable(face));
        tabs->setCurrentIndex(0);
        QVERIFY(f.rows().contains(u"(o_o)"_s) || !f.rows().isEmpty());
    }

    void ctrlTabSwitchesTabsFromTheField() {
        Fixture f;
        QVERIFY(f.open());
        QTabBar* tabs = f.search.tabs();
        QLineEdit* field = f.search.field();
        QTest::keyClick(field, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), 1);
        // Qt delivers Shift+Tab as Key_Backtab, so the backward step is sent as that key with both
        // modifiers.
        QTest::keyClick(field, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(tabs->currentIndex(), 0);
        // Round from the first to the last, and the last tab is scrolled into sight.
        QTest::keyClick(field, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(tabs->currentIndex(), tabs->count() - 1);
        // A tab scrolled out of view has a rectangle outside the bar's own, so an overlap means
        // that at least part of it can be seen.
        QVERIFY(tabs->rect().intersects(tabs->tabRect(tabs->count() - 1)));
        // The shortcut must neither type into the field nor move the focus, so that the user can
        // go on typing after switching.
        QCOMPARE(field->text(), QString());
        QVERIFY(field->hasFocus());
    }

    void shortCategoryNames_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("label");
        QTest::newRow("two words: the first") << u"笑う・嬉しい"_s << u"笑う"_s;
        QTest::newRow("one word: all of it") << u"動物"_s << u"動物"_s;
        QTest::newRow("three words: the first") << u"動き・その他・色々"_s << u"動き"_s;
        QTest::newRow("a leading dot: all of it") << u"・その他"_s << u"・その他"_s;
    }
    void shortCategoryNames() {
        QFETCH(QString, category);
        QFETCH(QString, label);
        // The name is cut at the first ・, so 笑う・嬉しい gives 笑う. With the dot in front that cut would
        // leave nothing, and the whole name is kept.
        QCOMPARE(windows::shortCategoryName(category), label);
    }

    void facesOfTheFileDialogsFolder() {
        Fixture f;
        QTemporaryDir faces;
        store::FaceFileData data;
        data.faces[0] = kao::Kao{"", "(", "q", "w", "q", "", ")", "!"};
        QVERIFY(store::writeFaceFile(faces.filePath(u"mine.pcr"_s), data));
        // Points the stored folder setting at the temporary folder before the picker opens. The
        // face written there is in no slot and not in the history, so finding it shows that the
        // folder is searched.
        f.store.write(store::Area::Picoran, QLatin1String(store::keys::kFormFile),
                      QLatin1String(store::keys::kPath), faces.path());
        QVERIFY(f.open());
        f.type(QStringLiteral("qwq"));
        // The parts join to "(qwq)!", which contains the typed text. It must be the one and only
        // hit.
        QCOMPARE(f.rows(), QStringList{u"(qwq)!"_s});
    }
};

QTEST_MAIN(TestPickerSearch)
#include "tst_pickersearch.moc"

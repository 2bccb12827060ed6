// SPDX-License-Identifier: MIT
// A face dragged from the palette or the drag handle into other applications' windows, on a
// real X server: by drag and drop where the window takes a drop, by a paste at the pointer
// where it does not.

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "app/program.h"
#include "desktop/facedelivery.h"
#include "desktop/pastetargetprocess.h"
#include "desktop/selectionthiefprocess.h"
#include "desktop/x11probe.h"
#include "desktop/xtermtarget.h"
#include "kao/faceeditor.h"
#include "kao/kaoslots.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "system/pointerscript.h"
#include "windows/drag/pastenotice.h"
#include "windows/main/mainwindow.h"
#include "windows/remote/remotepalette.h"
#include "windows/windowfixture.h"

using namespace Qt::StringLiterals;

namespace {

// Runs the program against a live X server and checks where a dragged face ends up, and where the
// two windows sit after being hidden, shown and shut down. The drag cases start the receiving
// processes, then the program, let a pointer script press, move and release, and compare what the
// receivers report with the face composed from its parts. The program lives in the test's own
// process, so most waits use QTRY macros, which keep its event loop turning. The placement cases
// store positions before start-up, work the windows, shut the program down and read the settings
// back.
constexpr int kWaitMs = 10000;
// After the delivery answered, its keys are out: long enough for the paste they would make to
// arrive (the target asks us for the selection and inserts it).
constexpr int kLateArrivalMs = 300;
const QPoint kEmptyCorner{1275, 1019};  // nothing is ever shown there

}  // namespace

// Each test function declares its ProgramFolders before its Program. The stored view is thus in
// place when startUp() runs, and the folders outlive the program, since locals are destroyed in
// reverse order.
class TestPaletteDragX11 final : public QObject {
    Q_OBJECT
  private slots:
    // The string in the over column decides which receiver is started and where the pointer is
    // released, so a new value also needs a branch in the test body. A value without one leaves
    // the release point on the press point, which is how "still" works.
    void aDraggedFaceArrives_data() {
        QTest::addColumn<bool>("fromPalette");
        QTest::addColumn<QString>("over");
        QTest::addColumn<bool>("arrives");
        // Another program taking the selections while the button is down.
        QTest::addColumn<QStringList>("thief");
        // The face's parts; none: slot 0's (^o^) from the palette, (;_;) from the handle.
        QTest::addColumn<QStringList>("parts");
        // Serves two columns: as thief it means no other program interferes, as parts it means the
        // default face of the chosen source.
        const QStringList none;
        QTest::newRow("palette to a Qt line edit") << true << "qt" << true << none << none;
        QTest::newRow("palette to a Qt line edit that never takes the focus: only a drop")
            << true << "qt unfocused" << true << none << none;
        QTest::newRow("handle to a Qt line edit that never takes the focus: only a drop")
            << false << "qt unfocused" << true << none << none;
        QTest::newRow("palette to xterm, which takes no drop: pasted")
            << true << "xterm" << true << none << none;
        QTest::newRow("handle to xterm, which takes no drop: pasted")
            << false << "xterm" << true << none << none;
        QTest::newRow("palette to xterm, PRIMARY taken meanwhile: the face is pasted")
            << true << "xterm" << true << QStringList{"--primary"} << none;
        QTest::newRow("handle to xterm, PRIMARY and CLIPBOARD taken meanwhile: the face is pasted")
            << false << "xterm" << true << QStringList{"--primary", "--clipboard"} << none;
        // The only row that combines xterm with arrives false. That pair selects the block in the
        // test body that expects the failure notice in the palette's title.
        QTest::newRow("palette to xterm, taken by a program that fights for them: nothing typed")
            << true << "xterm" << false << QStringList{"--primary", "--clipboard", "--fight"}
            << none;
        QTest::newRow("palette to an empty place") << true << "empty" << false << none << none;
        QTest::newRow("palette to our own face field") << true << "own" << false << none << none;
        QTest::newRow("handle to our own face field") << false << "own" << false << none << none;
        QTest::newRow("palette press without moving") << true << "still" << false << none << none;
        QTest::newRow("handle press without moving") << false << "still" << false << none << none;
        // GTK reads a bare text/plain as Latin-1; non-ASCII faces show it.
        const QStringList halfWidth{"", "(", u"ｰ"_s, "_", u"ｰ"_s, "#", ")", ""};
        // Eight parts like the other faces, but here the last one is filled too: they compose to
        // ʕ•ᴥ•ʔ♡.
        const QStringList noCp932{"", u"ʕ"_s, u"•"_s, u"ᴥ"_s, u"•"_s, "", u"ʔ"_s, u"♡"_s};
        QTest::newRow("palette to a GTK 3 entry: (ｰ_ｰ#)")
            << true << "gtk" << true << none << halfWidth;
        QTest::newRow("handle to a GTK 3 entry: no code page 932 form")
            << false << "gtk" << true << none << noCp932;
        QTest::newRow("palette to a Qt line edit: no code page 932 form")
            << true << "qt" << true << none << noCp932;
        QTest::newRow("handle to xterm: (ｰ_ｰ#) pasted")
            << false << "xterm" << true << none << halfWidth;
    }
    // One drag from start to finish: start the receivers, start the program, load the face into
    // the source, drag, then check the receiver, the delivery's answer, the clipboard and the
    // state the source is left in. The checks after the drag also run for the rows where nothing
    // arrives.
    void aDraggedFaceArrives() {
        QFETCH(bool, fromPalette);
        QFETCH(QString, over);
        QFETCH(bool, arrives);
        QFETCH(QStringList, thief);
        QFETCH(QStringList, parts);
        fixture::ProgramFolders folders;
        folders.storeView(true, {700, 100}, {800, 550});  // both windows, away from the targets
        X11Probe hand;
        QVERIFY(hand.isOpen());
        const bool unfocused = over == "qt unfocused";
        const bool gtk = over == "gtk";
        // Started for every row, even those aimed elsewhere: there it is a bystander that must
        // stay empty, which is checked near the end. GTK needs the Python interpreter with the
        // script as its argument; the Qt target is a program of its own.
        PasteTargetProcess target(gtk ? QStringLiteral(PYTHON) : QStringLiteral(PASTE_TARGET),
                                  gtk         ? QStringList{QStringLiteral(GTK_PASTE_TARGET)}
                                  : unfocused ? QStringList{"--no-focus"}
                                              : QStringList{});
        const desktop::WindowId targetWindow = target.window(kWaitMs);
        QVERIFY(targetWindow != 0);
        // Stays empty unless the row is about xterm, so the later checks can ask the optional
        // itself whether a terminal is in play.
        std::optional<XtermTarget> xterm;
        desktop::WindowId xtermWindow = 0;
        if (over == "xterm") {
            xterm.emplace();
            xtermWindow = xterm->window(kWaitMs);
            QVERIFY(xtermWindow != 0);
        }

        app::Program program;  // the real desktop
        // An empty exit function, so that the program's exit cannot end the test process it runs
        // in.
        program.setExitFunction([](int) {});
        QVERIFY(program.startUp());
        windows::RemotePalette& palette = program.palette();
        windows::MainWindow& main = program.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&palette));
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto* button = palette.findChild<QPushButton*>(QStringLiteral("cmdKao(0)"));
        QTRY_COMPARE(button->text(), QStringLiteral("(^o^)"));
        // Both windows have to be at their final places first, because the press and release
        // points below are computed once from global coordinates and would miss a window that
        // moved afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(isPlaced(hand, &palette) && isPlaced(hand, &main), kWaitMs);
        // A kao is eight parts, some of them empty. The first set composes to (^o^), which slot 0
        // already shows, the second to (;_;).
        kao::Kao kao = fromPalette ? kao::Kao{"", "(", "^", "o", "^", "", ")", ""}
                                   : kao::Kao{"", "(", ";", "_", ";", "", ")", ""};
        // A row's own parts overwrite the default from the first element on. std::copy checks no
        // bounds, so a row must not list more parts than the kao holds.
        if (!parts.isEmpty()) std::copy(parts.begin(), parts.end(), kao.begin());
        // The face has to be loaded where the drag starts: slot 0 and its button for the palette,
        // the editor for the handle.
        if (fromPalette) {
            program.faceSlots().setSlot(0, kao);
            program.faceSlots().refreshKaoButton(0);
        } else {
            program.editor().setKao(kao);
        }
        const QString face = kao::compose(kao);
        QWidget* source = fromPalette ? static_cast<QWidget*>(button)
                                      : main.findChild<QWidget*>(QStringLiteral("imgDrag"));
        auto* gousei = main.findChild<QLineEdit*>(QStringLiteral("txtGousei"));
        // Read after the editor was set, so for the handle it already contains the dragged face.
        // The comparison at the end then shows a change made by the drag alone.
        const QString composed = gousei->text();

        const QPoint from = source->mapToGlobal(source->rect().center());
        // Starts equal to the press point. The "still" rows match none of the branches below and
        // so press and release on the same spot.
        QPoint to = from;
        // The prefix test covers both "qt" and "qt unfocused".
        if (over.startsWith("qt") || gtk) to = hand.centre(targetWindow);
        if (over == "xterm") to = hand.centre(xtermWindow);
        if (over == "empty") to = kEmptyCorner;
        if (over == "own") to = gousei->mapToGlobal(gousei->rect().center());
        // Counts answers instead of noting that one came, so that a delivery reported twice is
        // caught. Connected before the drag starts, so no answer can be missed.
        int answers = 0;
        QObject::connect(&program.desktop().delivery(), &desktop::FaceDelivery::delivered, &program,
                         [&answers] { ++answers; });
        PointerScript script(hand);
        bool hiddenWhileHeld = false;
        // Declared outside the callback so that the process lives until the end of the test. As a
        // local of the callback it would be gone before the face is delivered, and "--fight" would
        // have nobody left to fight.
        SelectionThiefProcess other;
        // True from the start when the row has no thief, so the check after the drag only bites
        // where a thief was asked to take the selections.
        bool taken = thief.isEmpty();
        // The callback runs with the button still down. It captures locals by reference, so the
        // script has to finish before this function goes on to use them.
        script.drag(from, to, [&] {
            hiddenWhileHeld = !main.isDragHandleVisible();
            if (!thief.isEmpty()) taken = other.take(thief, kWaitMs);
        });
        QTRY_VERIFY_WITH_TIMEOUT(script.isDone(), kWaitMs);
        QVERIFY(taken);

        // Holds for the "still" rows as well: pressing is enough to hide the drag handle, no
        // movement is needed.
        QVERIFY(hiddenWhileHeld);
        if (arrives && xterm) {
            QTRY_COMPARE_WITH_TIMEOUT(xterm->received(), face, kWaitMs);
        } else if (arrives) {
            // Waits only for the first entry, then compares the whole list once. A face that came
            // in pieces or twice by then fails, as the list must be exactly one entry, the face.
            QTRY_VERIFY_WITH_TIMEOUT(!target.received().isEmpty(), kWaitMs);
            QCOMPARE(target.received(), QStringList{face});
        }
        // An answer is due in every row, also when the face went nowhere or the pointer did not
        // move.
        QTRY_VERIFY_WITH_TIMEOUT(answers > 0, kWaitMs);
        // Something that must not arrive cannot be polled for, so these rows wait a fixed time
        // before the receivers are found empty.
        if (!arrives) QTest::qWait(kLateArrivalMs);
        QCOMPARE(answers, 1);
        if (xterm && !arrives) {
            // Nothing was typed, and the palette says so; the focus is in the terminal, where
            // a lower-case letter arrives as typed.
            QCOMPARE(palette.windowTitle(), windows::pasteFailedTitle(face));
            QVERIFY(!palette.toolTip().isEmpty());
            QCOMPARE(xterm->received(), QString());
            hand.typeKey("z");
            QTRY_COMPARE_WITH_TIMEOUT(xterm->received(), QStringLiteral("z"), kWaitMs);
        }
        // For the xterm, empty, own and still rows the paste target was only standing by, so
        // anything in it went to the wrong window.
        if (over != "qt" && over != "qt unfocused" && !gtk) QVERIFY(target.received().isEmpty());
        QCOMPARE(gousei->text(), composed);  // our own field took nothing
        // A program fighting for the clipboard keeps it; everyone else leaves it with the face.
        if (!thief.contains("--fight")) QCOMPARE(QGuiApplication::clipboard()->text(), face);
        // Whatever the outcome, the source must be back at rest: handle shown again, button not
        // stuck down, cursor an arrow.
        QVERIFY(main.isDragHandleVisible());
        QVERIFY(!button->isDown());
        QCOMPARE(source->cursor().shape(), Qt::ArrowCursor);
    }

    // Window managers move a client that is resized before it was framed, or shown again
    // after it was hidden; the stored places must come back unchanged.
    void placesSurviveARunAndAHide_data() {
        QTest::addColumn<bool>("startBoth");
        QTest::addColumn<QStringList>("steps");
        // Traced: both windows, cmdMain leaves the palette, mnuRcon swaps it for the main window,
        // cmdRCon brings the palette back.
        QTest::newRow("both, palette only, main only, both")
            << true << QStringList{"cmdMain", "palette mnuRcon", "cmdRCon"};
        QTest::newRow("main only, palette only, both from the palette")
            << false << QStringList{"cmdMain", "palette mnuMain"};
        // The same button twice: the first click shows the palette, the second hides it.
        QTest::newRow("main only, both, main only") << false << QStringList{"cmdRCon", "cmdRCon"};
    }

    // Walks through the steps, then checks the main window twice: its place on screen against the
    // one at the start, and the stored places of both windows after shutdown.
    void placesSurviveARunAndAHide() {
        QFETCH(bool, startBoth);
        QFETCH(QStringList, steps);
        fixture::ProgramFolders folders;
        folders.storeView(startBoth, {100, 200}, {600, 400});
        using store::Area;
        namespace keys = store::keys;
        app::Program program;
        program.setExitFunction([](int) {});
        QVERIFY(program.startUp());
        QVERIFY(QTest::qWaitForWindowExposed(&program.mainWindow()));
        // Exposed does not mean settled: the window manager may still move the window, and the
        // place read next is the reference for the rest of the test.
        QTest::qWait(300);
        // geometry() leaves out the frame, so this is the corner of the client area, not of the
        // title bar.
        const QPoint client = program.mainWindow().geometry().topLeft();
        for (const QString& step : steps) {
            // Steps are matched by exact spelling, and a string that matches none of the four does
            // nothing but wait.
            if (step == "cmdMain") program.mainWindow().cmdMain()->click();
            if (step == "cmdRCon") program.mainWindow().cmdRCon()->click();
            if (step == "palette mnuRcon") program.palette().mnuRcon()->trigger();
            if (step == "palette mnuMain") program.palette().mnuMain()->trigger();
            QTest::qWait(300);
        }
        // Every row has to end with the main window showing.
        QVERIFY(program.mainWindow().isVisible());
        QCOMPARE(program.mainWindow().geometry().topLeft(), client);
        program.shutDown();
        store::SettingsStore stored;
        // Stored values are pixels times 15: the main window at (100, 200) gives Left 1500 and Top
        // 3000, the palette at (600, 400) gives 9000 and 6000.
        QCOMPARE(stored.read(Area::Picoran, keys::kFormMain, keys::kTop, ""), "3000");
        QCOMPARE(stored.read(Area::Picoran, keys::kFormMain, keys::kLeft, ""), "1500");
        QCOMPARE(stored.read(Area::Picoran, keys::kFormRCon, keys::kTop, ""), "6000");
        QCOMPARE(stored.read(Area::Picoran, keys::kFormRCon, keys::kLeft, ""), "9000");
    }

    // Palette only: a right press on a palette face opens the slot popup of the hidden main
    // window, which gets its native window then; Esc; the palette's "show the main window".
    // The main window crept up by its title bar per run.
    void placesSurviveTheSlotPopupOfTheHiddenMainWindow() {
        fixture::ProgramFolders folders;
        folders.storeView(true, {252, 257}, {800, 400});
        using store::Area;
        namespace keys = store::keys;
        // Written after storeView(), which asked for both windows, and before the program starts,
        // so that only the palette comes up.
        store::SettingsStore().writeBool(Area::Picoran, keys::kFormRCon, keys::kMMain, false);
        X11Probe hand;
        QVERIFY(hand.isOpen());
        // The second run starts from what the first one stored. A shift that a single run makes
        // would therefore carry over and add up.
        for (int run = 0; run < 2; ++run) {
            app::Program program;
            program.setExitFunction([](int) {});
            QVERIFY(program.startUp());
            windows::RemotePalette& palette = program.palette();
            windows::MainWindow& main = program.mainWindow();
            QVERIFY(QTest::qWaitForWindowExposed(&palette));
            QVERIFY(!main.isVisible());
            QTest::qWait(300);
            auto* button = palette.findChild<QPushButton*>(QStringLiteral("cmdKao(1)"));
            hand.movePointer(button->mapToGlobal(button->rect().center()));
            QTest::qWait(100);
            // Button 3 is the right button in X. It stays down until the popup is seen, and is
            // released before Esc is typed.
            hand.pressButton(true, 3);
            QTRY_VERIFY_WITH_TIMEOUT(main.buttonMenu()->isVisible(), kWaitMs);
            hand.pressButton(false, 3);
            QTest::qWait(200);
            hand.typeKey("Escape");
            QTRY_VERIFY_WITH_TIMEOUT(!main.buttonMenu()->isVisible(), kWaitMs);
            palette.mnuMain()->trigger();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            QTest::qWait(300);

            // The places are read only after shutdown, while the main window was showing. With 15
            // units to a pixel, (252, 257) must come back as Left 3780 and Top 3855 in both runs.
            program.shutDown();
            store::SettingsStore stored;
            QCOMPARE(stored.read(Area::Picoran, keys::kFormMain, keys::kTop, ""), "3855");
            QCOMPARE(stored.read(Area::Picoran, keys::kFormMain, keys::kLeft, ""), "3780");
            QCOMPARE(stored.read(Area::Picoran, keys::kFormRCon, keys::kTop, ""), "6000");
            QCOMPARE(stored.read(Area::Picoran, keys::kFormRCon, keys::kLeft, ""), "12000");
            // The next run starts where this one ended: palette only again.
            stored.writeBool(Area::Picoran, keys::kFormRCon, keys::kMMain, false);
        }
    }
};

// The class with Q_OBJECT sits in a .cpp file, so its moc output has to be included below the
// class.
QTEST_MAIN(TestPaletteDragX11)
#include "tst_palettedrag_x11.moc"

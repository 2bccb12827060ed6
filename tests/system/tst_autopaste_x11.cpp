// SPDX-License-Identifier: MIT
// A click on a palette face pastes it into the editor named by the stored title prefix, on a
// real X server, with two windows of another program as the candidates.

#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include "app/program.h"
#include "desktop/pastetargetprocess.h"
#include "desktop/x11probe.h"
#include "kao/faceeditor.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "system/pointerscript.h"
#include "windows/main/mainwindow.h"
#include "windows/remote/remotepalette.h"
#include "windows/settings/pastetarget.h"
#include "windows/windowfixture.h"

namespace {

// Upper bound for the polling waits: a QTRY check ends as soon as its condition holds, so the full
// ten seconds are spent only when one fails.
constexpr int kWaitMs = 10000;
// Long enough for a paste typed during the release to arrive anywhere; used only where the
// test shows that nothing does.
constexpr int kSettleMs = 1000;

// Decides three things in the test body: whether the palette is shown, which window's face button
// is used, and whether it is clicked or dragged.
enum class Gesture { PaletteClick, MainClick, PaletteDragToNotes };

}  // namespace

// Lets QTest carry a Gesture as a column value. It stands outside the unnamed namespace because
// the macro specializes a Qt template, which has to happen at global scope.
Q_DECLARE_METATYPE(Gesture)

class TestAutoPasteX11 final : public QObject {
    Q_OBJECT
  private slots:
    // No row sets both intoMemo and intoNotes: the test body waits for one target only, and would
    // pick the memo.
    void aFaceGoesWhereTheGestureSays_data() {
        QTest::addColumn<QString>("editer");
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<bool>("intoMemo");
        QTest::addColumn<bool>("intoNotes");
        QTest::addColumn<QString>("title");  // empty: the face, as after every copy
        const QString avalon = QStringLiteral("c:\\avalon");
        QTest::newRow("palette click with the prefix: into the memo, focus stays there")
            << avalon << Gesture::PaletteClick << true << false << QString();
        QTest::newRow("main window click with the prefix: only picks the face")
            << avalon << Gesture::MainClick << false << false << QString();
        QTest::newRow("prefix matching nothing: nothing anywhere, the title says so")
            << QStringLiteral("c:\\nowhere") << Gesture::PaletteClick << false << false
            << QStringLiteral("「c:\\nowhere」で始まるウィンドウが見つかりません");
        QTest::newRow("prefix naming our own main window: not found")
            << QStringLiteral("ピコラン") << Gesture::PaletteClick << false << false
            << QStringLiteral("「ピコラン」で始まるウィンドウが見つかりません");
        QTest::newRow("no prefix: a click pastes nothing")
            << QString() << Gesture::PaletteClick << false << false << QString();
        // The prefix still names the memo here, so this row shows that the place of the drop wins
        // over the stored title.
        QTest::newRow("drag over the notes with the prefix: into the notes")
            << avalon << Gesture::PaletteDragToNotes << false << true << QString();
    }

    void aFaceGoesWhereTheGestureSays() {
        QFETCH(QString, editer);
        QFETCH(Gesture, gesture);
        QFETCH(bool, intoMemo);
        QFETCH(bool, intoNotes);
        QFETCH(QString, title);
        // Below the two targets: both windows, or the main window alone at full height, where
        // its face buttons are in sight.
        fixture::ProgramFolders folders;
        folders.storeView(gesture != Gesture::MainClick, {100, 400}, {800, 550});
        // Written before the program is made, so that startup finds it; the prefix check after
        // startUp() confirms that it was read.
        store::SettingsStore().write(store::Area::Picoran, store::keys::kFormMain,
                                     store::keys::kEditer, editer);
        X11Probe hand;
        QVERIFY(hand.isOpen());
        PasteTargetProcess memo(QStringLiteral(PASTE_TARGET),
                                {"--title", "c:\\avalon - memo", "--at", "100,100"});
        PasteTargetProcess notes(QStringLiteral(PASTE_TARGET),
                                 {"--title", "notes", "--at", "600,100"});
        const desktop::WindowId memoWindow = memo.window(kWaitMs);
        const desktop::WindowId notesWindow = notes.window(kWaitMs);
        QVERIFY(memoWindow != 0 && notesWindow != 0);
        // Having a window id is not enough: both candidates must be managed by the window manager
        // before the gesture.
        QTRY_VERIFY_WITH_TIMEOUT(hand.managedClient(memoWindow) != 0, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(hand.managedClient(notesWindow) != 0, kWaitMs);

        app::Program program;  // the real desktop
        program.setExitFunction([](int) {});
        QVERIFY(program.startUp());
        QCOMPARE(program.pasteTarget().prefix(), editer);
        windows::RemotePalette& palette = program.palette();
        windows::MainWindow& main = program.mainWindow();
        // The main window row stores the palette as hidden, so waiting for its exposure there
        // would fail.
        if (gesture != Gesture::MainClick) QVERIFY(QTest::qWaitForWindowExposed(&palette));
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Both windows have a button of this name, so the search starts at the one under test. The
        // casts give the two branches a common type.
        QWidget* source = (gesture == Gesture::MainClick ? static_cast<QWidget*>(&main)
                                                         : static_cast<QWidget*>(&palette))
                              ->findChild<QPushButton*>(QStringLiteral("cmdKao(0)"));
        // The label lacks the spaces at both ends that the picked face carries.
        QTRY_COMPARE(static_cast<QPushButton*>(source)->text(), QStringLiteral("(^o^)"));
        QTRY_VERIFY_WITH_TIMEOUT(isPlaced(hand, source->window()), kWaitMs);
        const QString face = QStringLiteral(" (^o^) ");

        // Computed only after isPlaced() holds, since the script keeps this point fixed for the
        // whole gesture.
        const QPoint from = source->mapToGlobal(source->rect().center());
        // A failure while the button is down would leave it down for every later test.
        const auto letGo = qScopeGuard([&hand] { hand.pressButton(false); });
        // Declared after the guard and so destroyed before it: steps still pending are cancelled
        // first, and no late press can follow the guard's release.
        PointerScript script(hand);
        if (gesture == Gesture::PaletteDragToNotes) {
            // Press at 100 ms, twelve moves to 460, wiggles to 640, release at 740, done at 790.
            script.drag(from, hand.centre(notesWindow), [] {});
        } else {
            script.click(from);
        }
        // Done means only that the steps were played; a paste may still be on its way.
        QTRY_VERIFY_WITH_TIMEOUT(script.isDone(), kWaitMs);
        QCOMPARE(program.editor().gousei(), face);
        QTRY_VERIFY_WITH_TIMEOUT(main.isDragHandleVisible(), kWaitMs);

        if (intoMemo || intoNotes) {
            PasteTargetProcess& into = intoMemo ? memo : notes;
            QTRY_VERIFY_WITH_TIMEOUT(!into.received().isEmpty(), kWaitMs);
        } else {
            // An absence cannot be polled for, so these rows wait a fixed time.
            QTest::qWait(kSettleMs);
        }
        // Whole lists are compared, so a second paste or a changed space fails too.
        QCOMPARE(memo.received(), intoMemo ? QStringList{face} : QStringList{});
        QCOMPARE(notes.received(), intoNotes ? QStringList{face} : QStringList{});
        QCOMPARE(palette.windowTitle(), title.isEmpty() ? face : title);
        if (intoMemo) QCOMPARE(hand.managedClient(hand.focus()), memoWindow);
    }
};

QTEST_MAIN(TestAutoPasteX11)
#include "tst_autopaste_x11.moc"

// A face dragged from the palette into another application's text field, on a real X server.

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "app/program.h"
#include "kao/faceeditor.h"
#include "pastetargetprocess.h"
#include "store/keys.h"
#include "store/settingsstore.h"
#include "windowfixture.h"
#include "windows/mainwindow.h"
#include "windows/remotepalette.h"
#include "x11probe.h"

namespace {

constexpr int kWaitMs = 10000;

}  // namespace

class TestPaletteDragX11 final : public QObject {
    Q_OBJECT
  private slots:
    void aDraggedFaceArrives_data() {
        QTest::addColumn<bool>("fromPalette");
        QTest::newRow("palette face button") << true;
        QTest::newRow("main window's drag handle") << false;
    }
    void aDraggedFaceArrives() {
        QFETCH(bool, fromPalette);
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        fixture::FreshStoreFolder folder;
        {
            // Both windows, away from the target's corner.
            store::SettingsStore stored;
            using store::Area;
            namespace keys = store::keys;
            stored.write(Area::Picoran, keys::kFormMain, keys::kRCon, "True");
            stored.writeTwips(Area::Picoran, keys::kFormMain, keys::kTop, 350 * 15);
            stored.writeTwips(Area::Picoran, keys::kFormMain, keys::kLeft, 100 * 15);
            stored.writeTwips(Area::Picoran, keys::kFormRCon, keys::kTop, 550 * 15);
            stored.writeTwips(Area::Picoran, keys::kFormRCon, keys::kLeft, 800 * 15);
        }
        X11Probe hand;
        QVERIFY(hand.isOpen());
        PasteTargetProcess target(QStringLiteral(PASTE_TARGET));
        const desktop::WindowId targetWindow = target.window(kWaitMs);
        QVERIFY(targetWindow != 0);

        app::Program program;  // the real desktop
        program.setExitFunction([](int) {});
        QVERIFY(program.startUp());
        windows::RemotePalette& palette = program.palette();
        windows::MainWindow& main = program.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&palette));
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto* button = palette.findChild<QPushButton*>(QStringLiteral("cmdKao(0)"));
        QTRY_COMPARE(button->text(), QStringLiteral("(^o^)"));
        QTest::qWait(200);  // the window manager's placing
        if (!fromPalette) program.editor().setKao({"", "(", ";", "_", ";", "", ")", ""});
        const QString face = fromPalette ? " (^o^) " : " (;_;) ";
        QWidget* source = fromPalette ? static_cast<QWidget*>(button)
                                      : main.findChild<QWidget*>(QStringLiteral("imgDrag"));

        const QPoint from = source->mapToGlobal(source->rect().center());
        hand.movePointer(from);
        QTest::qWait(100);
        hand.pressButton(true);
        QTRY_VERIFY_WITH_TIMEOUT(!main.isDragHandleVisible(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(program.editor().gousei(), face, kWaitMs);
        const QPoint to = hand.centre(targetWindow);
        for (int step = 1; step <= 10; ++step) {
            hand.movePointer(from + (to - from) * step / 10);
            QTest::qWait(20);
        }
        hand.pressButton(false);
        QTRY_VERIFY_WITH_TIMEOUT(!target.received().isEmpty(), kWaitMs);
        QCOMPARE(target.received(), QStringList{face});
        QVERIFY(main.isDragHandleVisible());
    }

    // Window managers move a client that is resized before it was framed, or shown again
    // after it was hidden; the stored places must come back unchanged.
    void placesSurviveARunAndAHide_data() {
        QTest::addColumn<bool>("startBoth");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("both, palette only, main only, both")
            << true << QStringList{"cmdMain", "palette mnuRcon", "cmdRCon"};
        QTest::newRow("main only, palette only, both from the palette")
            << false << QStringList{"cmdMain", "palette mnuMain"};
        QTest::newRow("main only, both, main only") << false << QStringList{"cmdRCon", "cmdRCon"};
    }

    void placesSurviveARunAndAHide() {
        QFETCH(bool, startBoth);
        QFETCH(QStringList, steps);
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        fixture::FreshStoreFolder folder;
        using store::Area;
        namespace keys = store::keys;
        {
            store::SettingsStore stored;
            stored.writeBool(Area::Picoran, keys::kFormMain, keys::kRCon, startBoth);
            stored.writeTwips(Area::Picoran, keys::kFormMain, keys::kTop, 3000);
            stored.writeTwips(Area::Picoran, keys::kFormMain, keys::kLeft, 1500);
            stored.writeTwips(Area::Picoran, keys::kFormRCon, keys::kTop, 6000);
            stored.writeTwips(Area::Picoran, keys::kFormRCon, keys::kLeft, 9000);
        }
        app::Program program;
        program.setExitFunction([](int) {});
        QVERIFY(program.startUp());
        QVERIFY(QTest::qWaitForWindowExposed(&program.mainWindow()));
        QTest::qWait(300);
        const QPoint client = program.mainWindow().geometry().topLeft();
        for (const QString& step : steps) {
            if (step == "cmdMain") program.mainWindow().cmdMain()->click();
            if (step == "cmdRCon") program.mainWindow().cmdRCon()->click();
            if (step == "palette mnuRcon") program.palette().mnuRcon()->trigger();
            if (step == "palette mnuMain") program.palette().mnuMain()->trigger();
            QTest::qWait(300);
        }
        QVERIFY(program.mainWindow().isVisible());
        QCOMPARE(program.mainWindow().geometry().topLeft(), client);
        program.shutDown();
        store::SettingsStore stored;
        QCOMPARE(stored.read(Area::Picoran, keys::kFormMain, keys::kTop, ""), "3000");
        QCOMPARE(stored.read(Area::Picoran, keys::kFormMain, keys::kLeft, ""), "1500");
        QCOMPARE(stored.read(Area::Picoran, keys::kFormRCon, keys::kTop, ""), "6000");
        QCOMPARE(stored.read(Area::Picoran, keys::kFormRCon, keys::kLeft, ""), "9000");
    }

    // Palette only: a right press on a palette face opens the slot popup of the hidden main
    // window, which gets its native window then; Esc; the palette's "show the main window".
    // The main window crept up by its title bar per run.
    void placesSurviveTheSlotPopupOfTheHiddenMainWindow() {
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        fixture::FreshStoreFolder folder;
        using store::Area;
        namespace keys = store::keys;
        {
            store::SettingsStore stored;
            stored.writeBool(Area::Picoran, keys::kFormMain, keys::kRCon, true);
            stored.writeBool(Area::Picoran, keys::kFormRCon, keys::kMMain, false);
            stored.writeTwips(Area::Picoran, keys::kFormMain, keys::kTop, 3855);
            stored.writeTwips(Area::Picoran, keys::kFormMain, keys::kLeft, 3780);
            stored.writeTwips(Area::Picoran, keys::kFormRCon, keys::kTop, 6000);
            stored.writeTwips(Area::Picoran, keys::kFormRCon, keys::kLeft, 12000);
        }
        X11Probe hand;
        QVERIFY(hand.isOpen());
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
            hand.pressButton(true, 3);
            QTRY_VERIFY_WITH_TIMEOUT(main.buttonMenu()->isVisible(), kWaitMs);
            hand.pressButton(false, 3);
            QTest::qWait(200);
            hand.typeKey("Escape");
            QTRY_VERIFY_WITH_TIMEOUT(!main.buttonMenu()->isVisible(), kWaitMs);
            palette.mnuMain()->trigger();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            QTest::qWait(300);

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

QTEST_MAIN(TestPaletteDragX11)
#include "tst_palettedrag_x11.moc"

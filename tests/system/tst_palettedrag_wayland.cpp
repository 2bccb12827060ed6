// SPDX-License-Identifier: MIT
// A face dragged from the palette or the drag handle into another program's window, on a real
// Wayland compositor: by drag and drop, or left on the clipboard with the palette saying so.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "app/program.h"
#include "desktop/pastetargetprocess.h"
#include "desktop/session/createdesktop.h"
#include "desktop/wayland/waylanddesktop.h"
#include "kao/faceeditor.h"
#include "kao/kaoslots.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "wayland/waylandprobe.h"
#include "windows/drag/facedrag.h"
#include "windows/drag/pastearming.h"
#include "windows/main/mainwindow.h"
#include "windows/remote/remotepalette.h"
#include "windows/windowfixture.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 10000;
const QString kTargetTitle = QStringLiteral("paste target");
const QPoint kEmptyPlace{640, 950};  // nothing is ever shown there
using store::Area;
namespace keys = store::keys;

// The paste target's command line: a Qt line edit, or for "gtk" and "gtk4" a GTK entry.
QStringList targetCommand(const QString& toolkit) {
    if (!toolkit.startsWith(QLatin1String("gtk")))
        return {QStringLiteral(PASTE_TARGET), QStringLiteral("--title"), kTargetTitle};
    QStringList command{QStringLiteral("python3"), QStringLiteral(GTK_PASTE_TARGET),
                        QStringLiteral("--title"), kTargetTitle};
    if (toolkit == QLatin1String("gtk4")) command << QStringLiteral("--gtk4");
    return command;
}

/** The program started over a fresh store with both windows shown, and a paste target. */
struct Running {
    explicit Running(const QString& toolkit = {})
        : target(targetCommand(toolkit).first(), targetCommand(toolkit).mid(1)) {
        program.setExitFunction([](int) {});
    }
    ~Running() { qunsetenv("XDG_RUNTIME_DIR"); }

    /** Starts the program and floats every window at a place of its own. */
    bool start() {
        if (target.window(kWaitMs) == 0 || !program.startUp()) return false;
        windows::MainWindow& main = program.mainWindow();
        windows::RemotePalette& palette = program.palette();
        if (!QTest::qWaitForWindowExposed(&main) || !QTest::qWaitForWindowExposed(&palette))
            return false;
        const auto targetPlaced = [] {
            return WaylandProbe::place(kTargetTitle, {100, 100, 400, 120}, 0, 500);
        };
        return QTest::qWaitFor(targetPlaced, kWaitMs) &&
               WaylandProbe::place(&main, QRect(QPoint(100, 400), main.size())) &&
               WaylandProbe::place(&palette, QRect(QPoint(800, 500), palette.size()));
    }

    fixture::ProgramFolders folders;
    // Stored before the program is made: it reads the store then.
    bool viewStored = (folders.storeView(true, {100, 200}, {600, 400}), true);
    PasteTargetProcess target;
    app::Program program;
};

}  // namespace

class TestPaletteDragWayland final : public QObject {
    Q_OBJECT
  private slots:
    void init() { QVERIFY(m_hand.isReady()); }

    void theWaylandDesktopIsChosen() {
        const auto desktop = desktop::createDesktop();
        QVERIFY(dynamic_cast<desktop::WaylandDesktop*>(desktop.get()));
        QVERIFY(!desktop->pastesAtPointer());
    }

    // No protocol for the topmost layer: the hint goes to the compositor once per change,
    // and the window stays shown through the once-a-second re-assertion.
    void topmostOnAndOffKeepsTheWindowShown() {
        const auto desktop = desktop::createDesktop();
        QWidget window;
        window.setWindowTitle(QStringLiteral("topmost"));
        window.resize(120, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWindow* handle = window.windowHandle();
        for (int i = 0; i < 3; ++i) desktop->setTopmost(handle, true);
        QVERIFY(handle->flags().testFlag(Qt::WindowStaysOnTopHint));
        desktop->setTopmost(handle, false);
        QVERIFY(!handle->flags().testFlag(Qt::WindowStaysOnTopHint));
        QTest::qWait(200);
        QVERIFY(handle->isExposed());
        QVERIFY(WaylandProbe::windowGeometry(QStringLiteral("topmost")));
    }

    void aDraggedFace_data() {
        QTest::addColumn<bool>("fromPalette");
        QTest::addColumn<QString>("over");
        // The face's parts; none: slot 0's (^o^) from the palette, (;_;) from the handle.
        QTest::addColumn<QStringList>("parts");
        const QStringList ascii;
        QTest::newRow("palette to a Qt line edit") << true << "target" << ascii;
        QTest::newRow("handle to a Qt line edit") << false << "target" << ascii;
        QTest::newRow("palette to an empty place") << true << "empty" << ascii;
        QTest::newRow("handle to an empty place") << false << "empty" << ascii;
        QTest::newRow("palette to our own face field") << true << "own" << ascii;
        QTest::newRow("handle to our own face field") << false << "own" << ascii;
        QTest::newRow("palette press without moving") << true << "still" << ascii;
        QTest::newRow("handle press without moving") << false << "still" << ascii;
        // GTK reads a bare text/plain as Latin-1: (ｰ_ｰ#) arrived as (ï½°_ï½°#).
        const QStringList halfWidth{"", "(", u"ｰ"_s, "_", u"ｰ"_s, "#", ")", ""};
        const QStringList noCp932{"", u"ʕ"_s, u"•"_s, u"ᴥ"_s, u"•"_s, "", u"ʔ"_s, u"♡"_s};
        QTest::newRow("palette to a GTK 3 entry: (ｰ_ｰ#)") << true << "gtk" << halfWidth;
        QTest::newRow("handle to a GTK 3 entry: (ｰ_ｰ#)") << false << "gtk" << halfWidth;
        QTest::newRow("palette to a GTK 3 entry: no code page 932 form")
            << true << "gtk" << noCp932;
        QTest::newRow("handle to a Qt line edit: (ｰ_ｰ#)") << false << "target" << halfWidth;
        QTest::newRow("palette to a Qt line edit: no code page 932 form")
            << true << "target" << noCp932;
        QTest::newRow("palette to a GTK 4 entry: no code page 932 form")
            << true << "gtk4" << noCp932;
    }
    void aDraggedFace() {
        QFETCH(bool, fromPalette);
        QFETCH(QString, over);
        QFETCH(QStringList, parts);
        Running run(over);
        QVERIFY(run.start());
        windows::MainWindow& main = run.program.mainWindow();
        windows::RemotePalette& palette = run.program.palette();
        auto* button = palette.findChild<QPushButton*>(QStringLiteral("cmdKao(0)"));
        QTRY_COMPARE(button->text(), QStringLiteral("(^o^)"));
        kao::Kao kao = fromPalette ? kao::Kao{"", "(", "^", "o", "^", "", ")", ""}
                                   : kao::Kao{"", "(", ";", "_", ";", "", ")", ""};
        if (!parts.isEmpty()) std::copy(parts.begin(), parts.end(), kao.begin());
        if (fromPalette) {
            run.program.faceSlots().setSlot(0, kao);
            run.program.faceSlots().refreshKaoButton(0);
        } else {
            run.program.editor().setKao(kao);
        }
        const QString face = kao::compose(kao);
        QWidget* source = fromPalette ? static_cast<QWidget*>(button)
                                      : main.findChild<QWidget*>(QStringLiteral("imgDrag"));
        auto* gousei = main.findChild<QLineEdit*>(QStringLiteral("txtGousei"));
        const QString composed = gousei->text();
        const bool delivered = over == "target" || over.startsWith("gtk");

        const auto from = WaylandProbe::centreOnOutput(source);
        QVERIFY(from);
        std::optional<QPoint> to = from;
        if (delivered) to = WaylandProbe::windowGeometry(kTargetTitle)->center();
        if (over == "empty") to = kEmptyPlace;
        if (over == "own") to = WaylandProbe::centreOnOutput(gousei);
        QVERIFY(to);
        if (over == "still") {
            QVERIFY(m_hand.click(*from));
        } else {
            bool hiddenWhileHeld = false;
            WaylandProbe::Drag how;
            how.started = [&] {
                hiddenWhileHeld = hiddenWhileHeld || !main.isDragHandleVisible();
                return true;
            };
            QVERIFY(m_hand.drag(*from, *to, how));
            QVERIFY(hiddenWhileHeld);
        }

        if (delivered) QTRY_COMPARE_WITH_TIMEOUT(run.target.received(), QStringList{face}, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(WaylandProbe::clipboard(), std::optional<QString>(face), kWaitMs);
        // Refused, the face waits on the clipboard and the palette says how to paste it: sway
        // has a virtual keyboard, so by a click where it should go, except over our own window.
        const QString title = over == "empty" ? windows::armedTitle(face)
                              : over == "own" ? windows::pasteHintTitle(face)
                                              : face;
        QTRY_COMPARE_WITH_TIMEOUT(palette.windowTitle(), title, kWaitMs);
        // The title tells how the drag ended: a drop the target took would show as the face.
        if (!delivered) QCOMPARE(run.target.received(), QStringList());
        QCOMPARE(gousei->text(), composed);  // our own field took nothing
        QTRY_VERIFY_WITH_TIMEOUT(main.isDragHandleVisible(), kWaitMs);
        QVERIFY(!button->isDown());
    }

    void storedPlacesComeBackUnchanged() {
        Running run;
        QVERIFY(run.start());  // the compositor moved both windows elsewhere
        run.program.shutDown();
        store::SettingsStore stored;
        QCOMPARE(stored.read(Area::Picoran, keys::kFormMain, keys::kTop, ""), "3000");
        QCOMPARE(stored.read(Area::Picoran, keys::kFormMain, keys::kLeft, ""), "1500");
        QCOMPARE(stored.read(Area::Picoran, keys::kFormRCon, keys::kTop, ""), "6000");
        QCOMPARE(stored.read(Area::Picoran, keys::kFormRCon, keys::kLeft, ""), "9000");
    }

  private:
    WaylandProbe m_hand;
};

QTEST_MAIN(TestPaletteDragWayland)
#include "tst_palettedrag_wayland.moc"

// SPDX-License-Identifier: MIT
// On a Wayland compositor with a virtual keyboard: a face whose drop was refused is pasted
// into the window the user clicks next, once, and not at all when the user changed their mind.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include "app/program.h"
#include "desktop/pastetargetprocess.h"
#include "kao/faceeditor.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "system/waylandprogram.h"
#include "wayland/waylandprobe.h"
#include "windows/drag/facedrag.h"
#include "windows/drag/pastearming.h"
#include "windows/main/mainwindow.h"
#include "windows/remote/remotepalette.h"
#include "windows/windowfixture.h"

namespace {

constexpr int kWaitMs = 10000;
// The timeout row's arming: long enough to see it armed under load, short to wait out.
constexpr int kShortArmedMs = 1500;
// Every other row's: never runs out before the click, however slow the thieves are.
constexpr int kLongArmedMs = 60000;
constexpr int kSoonerThanArmedMs = 3000;  // well before a wrong arming would run out
const QString kTarget = QStringLiteral("paste target");
const QRect kTargetPlace(100, 100, 400, 120);
const QPoint kEmptyPlace(1200, 950);  // nothing is ever shown there

}  // namespace

class TestArmedPasteWayland final : public QObject {
    Q_OBJECT
  private slots:
    void aRefusedDropPastesAtTheNextClick_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("arrives");
        QTest::addColumn<bool>("gtk");    // the target: a GTK 3 entry, else a Qt line edit
        QTest::addColumn<int>("holdMs");  // how long the click on the target holds the button
        QTest::newRow("nothing: the click pastes once") << "" << true << false << 30;
        QTest::newRow("into GTK 3: once") << "" << true << true << 30;
        QTest::newRow("the button held 400 ms: once") << "" << true << false << 400;
        QTest::newRow("into GTK 3, the button held 400 ms: once") << "" << true << true << 400;
        QTest::newRow("another program takes both clipboards meanwhile: no keys, the title says so")
            << "taken" << false << false << 30;
        QTest::newRow(
            "another program takes the primary selection only: no keys, the "
            "clipboard kept as it was")
            << "primary" << false << false << 30;
        QTest::newRow("Esc: nothing") << "esc" << false << false << 30;
        QTest::newRow("a click back on the palette: nothing") << "palette" << false << false << 30;
        QTest::newRow("the arming runs out: nothing, the title says how to paste")
            << "timeout" << false << false << 30;
        QTest::newRow("released over our own window: never armed") << "own" << false << false << 30;
    }
    void aRefusedDropPastesAtTheNextClick() {
        QFETCH(QString, meanwhile);
        QFETCH(bool, arrives);
        QFETCH(bool, gtk);
        QFETCH(int, holdMs);
        fixture::ProgramFolders folders;
        store::SettingsStore().write(store::Area::Picoran, store::keys::kFormMain,
                                     store::keys::kRCon, "True");  // the palette shows
        WaylandProbe hand;
        QVERIFY(hand.isReady());
        PasteTargetProcess target(
            gtk ? QStringLiteral("python3") : QStringLiteral(PASTE_TARGET),
            (gtk ? QStringList{QStringLiteral(GTK_PASTE_TARGET)} : QStringList()) +
                QStringList{"--title", kTarget});
        QVERIFY(target.window(kWaitMs) != 0);
        QVERIFY(QTest::qWaitFor([] { return WaylandProbe::place(kTarget, kTargetPlace, 0, 500); },
                                kWaitMs));

        app::Program program;  // the real desktop
        std::optional<QPoint> from;
        fixture::startWithThePaletteFace(program, from);
        if (QTest::currentTestFailed()) return;
        windows::RemotePalette& palette = program.palette();
        windows::ArmedPasteTiming timing;
        timing.armedMs = meanwhile == "timeout" ? kShortArmedMs : kLongArmedMs;
        palette.setArmedPasteTiming(timing);
        windows::MainWindow& main = program.mainWindow();
        const QString face = QStringLiteral(" (^o^) ");

        if (meanwhile == "own") {
            const auto field =
                WaylandProbe::centreOnOutput(main.findChild<QWidget*>(QStringLiteral("txtGousei")));
            QVERIFY(field);
            QVERIFY(hand.drag(*from, *field));
            // Well before an arming would run out.
            QTRY_COMPARE_WITH_TIMEOUT(palette.windowTitle(), windows::pasteHintTitle(face),
                                      kSoonerThanArmedMs);
        } else {
            QVERIFY(hand.drag(*from, kEmptyPlace));
            QTRY_COMPARE_WITH_TIMEOUT(palette.windowTitle(), windows::armedTitle(face), kWaitMs);
        }
        // Kept by each until someone else takes it.
        QProcess clipboardThief, selectionThief;
        const auto kill = qScopeGuard([&] {
            for (QProcess* thief : {&clipboardThief, &selectionThief}) {
                thief->kill();
                thief->waitForFinished();
            }
        });
        if (meanwhile == "esc") {
            QTest::keyClick(&palette, Qt::Key_Escape);
        } else if (meanwhile == "taken" || meanwhile == "primary") {
            if (meanwhile == "taken") clipboardThief.start("wl-copy", {"--foreground", "STOLEN"});
            selectionThief.start("wl-copy", {"--foreground", "--primary", "STOLEN"});
            // Seen as Qt sees it: reading the selections with wl-paste while one is still ours
            // would wait on our own event loop, held up by this wait.
            QClipboard* clipboard = QGuiApplication::clipboard();
            QTRY_VERIFY_WITH_TIMEOUT((meanwhile == "primary" || !clipboard->ownsClipboard()) &&
                                         !clipboard->ownsSelection(),
                                     kWaitMs);
        } else if (meanwhile == "palette") {
            QVERIFY(hand.click(*WaylandProbe::onOutput(&palette, QPoint(4, 4))));
        }
        // The timeout row waits for the arming to run out.
        if (!meanwhile.isEmpty() && meanwhile != "taken" && meanwhile != "primary")
            QTRY_VERIFY_WITH_TIMEOUT(palette.windowTitle() != windows::armedTitle(face), kWaitMs);

        // A clipboard still ours is never set again: a desktop refusing the new copy would
        // clear the one the old copy held.
        // Qt makes new content for each copy.
        const QMimeData* clipboardBefore = QGuiApplication::clipboard()->mimeData();
        const QPoint at = kTargetPlace.center();
        QVERIFY(hand.run({{QStringLiteral("move %1 %2").arg(at.x()).arg(at.y()).toLatin1(), 50},
                          {"press", holdMs},
                          {"release", 30}}));
        // Once the title tells the outcome of the click, the program sends nothing more.
        if (arrives) {
            QTRY_COMPARE_WITH_TIMEOUT(target.received(), QStringList{face}, kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(palette.windowTitle(), face, kWaitMs);
        }
        if (meanwhile == "taken" || meanwhile == "primary")
            QTRY_COMPARE_WITH_TIMEOUT(
                palette.windowTitle(),
                windows::noticeTitle(windows::PasteNotice::Taken, face).full(), kWaitMs);
        if (meanwhile == "timeout") QCOMPARE(palette.windowTitle(), windows::pasteHintTitle(face));
        if (meanwhile == "primary") {
            QVERIFY(QGuiApplication::clipboard()->ownsClipboard());
            QCOMPARE(QGuiApplication::clipboard()->mimeData(), clipboardBefore);
            QCOMPARE(QGuiApplication::clipboard()->text(), face);
        }
        // A letter typed now comes after anything the program sent, and as itself: no paste
        // besides the one expected, and no key left down behind it.
        QVERIFY(WaylandProbe::type(QStringLiteral("a")));
        const QStringList expected = arrives ? QStringList{face, "a"} : QStringList{"a"};
        QTRY_COMPARE_WITH_TIMEOUT(target.received(), expected, kWaitMs);
    }
};

QTEST_MAIN(TestArmedPasteWayland)
#include "tst_armedpaste_wayland.moc"

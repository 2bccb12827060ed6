// SPDX-License-Identifier: MIT
// On a wlroots compositor: a click on a palette face pastes it into the window named by the
// stored title prefix, found in the compositor's list of windows and activated there.

#include <QPushButton>
#include <QTest>

#include "app/program.h"
#include "desktop/pastetargetprocess.h"
#include "kao/faceeditor.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "system/waylandprogram.h"
#include "wayland/waylandprobe.h"
#include "windows/main/mainwindow.h"
#include "windows/remote/remotepalette.h"
#include "windows/settings/pastetarget.h"
#include "windows/windowfixture.h"

namespace {

constexpr int kWaitMs = 10000;
const QString kMemo = QStringLiteral("c:\\avalon - memo");
const QString kNotes = QStringLiteral("notes");

}  // namespace

class TestAutoPasteWayland final : public QObject {
    Q_OBJECT
  private slots:
    void aClickPastesIntoTheTitledWindow_data() {
        QTest::addColumn<QString>("editer");
        QTest::addColumn<bool>("intoMemo");
        QTest::addColumn<QString>("title");  // empty: the face, as after every copy
        QTest::addColumn<bool>("gtkMemo");
        QTest::newRow("the prefix names the memo: into it, the focus stays there")
            << QStringLiteral("c:\\avalon") << true << QString() << false;
        QTest::newRow("the memo is a GTK 3 window: into it all the same")
            << QStringLiteral("c:\\avalon") << true << QString() << true;
        QTest::newRow("a prefix matching nothing: nothing anywhere, the title says so")
            << QStringLiteral("c:\\nowhere") << false
            << QStringLiteral("「c:\\nowhere」で始まるウィンドウが見つかりません") << false;
        QTest::newRow("a prefix naming our own main window: not found")
            << QStringLiteral("ピコラン") << false
            << QStringLiteral("「ピコラン」で始まるウィンドウが見つかりません") << false;
    }
    void aClickPastesIntoTheTitledWindow() {
        QFETCH(QString, editer);
        QFETCH(bool, intoMemo);
        QFETCH(QString, title);
        QFETCH(bool, gtkMemo);
        fixture::ProgramFolders folders;
        store::SettingsStore().write(store::Area::Picoran, store::keys::kFormMain,
                                     store::keys::kRCon, "True");  // the palette shows
        store::SettingsStore().write(store::Area::Picoran, store::keys::kFormMain,
                                     store::keys::kEditer, editer);
        WaylandProbe hand;
        QVERIFY(hand.isReady());
        PasteTargetProcess memo(
            gtkMemo ? QStringLiteral("python3") : QStringLiteral(PASTE_TARGET),
            (gtkMemo ? QStringList{QStringLiteral(GTK_PASTE_TARGET)} : QStringList()) +
                QStringList{"--title", kMemo});
        PasteTargetProcess notes(QStringLiteral(PASTE_TARGET), {"--title", kNotes});
        QVERIFY(memo.window(kWaitMs) != 0 && notes.window(kWaitMs) != 0);
        QVERIFY(QTest::qWaitFor(
            [] { return WaylandProbe::place(kMemo, QRect(100, 100, 400, 120), 0, 500); }, kWaitMs));
        QVERIFY(QTest::qWaitFor(
            [] { return WaylandProbe::place(kNotes, QRect(100, 300, 400, 120), 0, 500); },
            kWaitMs));
        // The notes were used last: the memo wins by its title all the same.
        QVERIFY(hand.click(QPoint(300, 360)));
        QTRY_VERIFY_WITH_TIMEOUT(WaylandProbe::isFocused(kNotes), kWaitMs);

        app::Program program;  // the real desktop
        std::optional<QPoint> from;
        fixture::startWithThePaletteFace(program, from);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(program.pasteTarget().prefix(), editer);
        windows::RemotePalette& palette = program.palette();
        const QString face = QStringLiteral(" (^o^) ");

        QVERIFY(hand.click(*from));
        QTRY_COMPARE_WITH_TIMEOUT(program.editor().gousei(), face, kWaitMs);
        if (intoMemo) QTRY_COMPARE_WITH_TIMEOUT(memo.received(), QStringList{face}, kWaitMs);
        // The title tells the outcome; nothing is sent after it.
        QTRY_COMPARE_WITH_TIMEOUT(palette.windowTitle(), title.isEmpty() ? face : title, kWaitMs);
        QCOMPARE(notes.received(), QStringList());
        if (!intoMemo) {
            QCOMPARE(memo.received(), QStringList());
            return;
        }
        QVERIFY(WaylandProbe::isFocused(kMemo));
        // A letter typed now comes after anything the program sent, and as itself: the face
        // came once, and no key was left down behind it.
        QVERIFY(WaylandProbe::type(QStringLiteral("a")));
        QTRY_COMPARE_WITH_TIMEOUT(memo.received(), (QStringList{face, "a"}), kWaitMs);
    }
};

QTEST_MAIN(TestAutoPasteWayland)
#include "tst_autopaste_wayland.moc"

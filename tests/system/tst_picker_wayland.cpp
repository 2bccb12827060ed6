// SPDX-License-Identifier: MIT
// The keyboard picker on a wlroots compositor: opened while the paste target has the focus,
// it takes the focus, and the face picked is typed into the target once the focus is back.

#include <QProcess>
#include <QTest>

#include "app/program.h"
#include "desktop/pastetargetprocess.h"
#include "kao/faceeditor.h"
#include "wayland/waylandprobe.h"
#include "windows/picker/picker.h"
#include "windows/picker/pickerwindow.h"
#include "windows/windowfixture.h"

namespace {

constexpr int kWaitMs = 10000;
const QString kTarget = QStringLiteral("picker target");

}  // namespace

class TestPickerWayland final : public QObject {
    Q_OBJECT
  private slots:
    void aStartWithPickTypesThePickIntoTheTarget() {
        fixture::ProgramFolders folders;
        WaylandProbe hand;
        QVERIFY(hand.isReady());
        PasteTargetProcess target(QStringLiteral(PASTE_TARGET), {"--title", kTarget});
        QVERIFY(target.window(kWaitMs) != 0);
        QVERIFY(QTest::qWaitFor(
            [] { return WaylandProbe::place(kTarget, QRect(100, 100, 400, 120), 0, 500); },
            kWaitMs));

        app::Program program;  // the real desktop
        program.setExitFunction([](int) {});
        QVERIFY(program.startUp());
        QVERIFY(QTest::qWaitForWindowExposed(&program.mainWindow()));
        QVERIFY(WaylandProbe::place(&program.mainWindow(), QRect(QPoint(50, 650), QSize())));
        // The user was typing in the target.
        QVERIFY(hand.click(QPoint(300, 160)));
        QTRY_VERIFY_WITH_TIMEOUT(WaylandProbe::isFocused(kTarget), kWaitMs);

        // As a compositor binding runs it; the running copy answers from this event loop.
        QProcess pick;
        pick.start(QStringLiteral(PICORAN_EXE), {QStringLiteral("--pick")});
        QTRY_COMPARE_WITH_TIMEOUT(pick.state(), QProcess::NotRunning, kWaitMs);
        QCOMPARE(pick.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(program.picker() && program.picker()->window(), kWaitMs);
        windows::PickerWindow* picker = program.picker()->window();
        QVERIFY(QTest::qWaitForWindowActive(picker));
        QTRY_VERIFY_WITH_TIMEOUT(WaylandProbe::isFocused(QStringLiteral("顔文字を選ぶ")), kWaitMs);
        const QString shot = qEnvironmentVariable("PICORAN_PICKER_SHOT");
        if (!shot.isEmpty()) WaylandProbe::screenshot(shot);

        QVERIFY(WaylandProbe::type(QStringLiteral("1")));
        const QString face = QStringLiteral("(^o^)");
        QTRY_COMPARE_WITH_TIMEOUT(target.received(), QStringList{face}, kWaitMs);
        QCOMPARE(program.editor().gousei(), face);
        QTRY_VERIFY_WITH_TIMEOUT(WaylandProbe::isFocused(kTarget), kWaitMs);
        QTest::qWait(300);
        QCOMPARE(target.received(), QStringList{face});  // once
    }
};

QTEST_MAIN(TestPickerWayland)
#include "tst_picker_wayland.moc"

// SPDX-License-Identifier: MIT
// The paste keys through the virtual keyboard, on the headless compositor of the tests.

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include "desktop/pastetargetprocess.h"
#include "desktop/wayland/waylandkeyboard.h"
#include "wayland/waylandprobe.h"

namespace {
constexpr int kWaitMs = 10000;
}

class TestWaylandKeyboard final : public QObject {
    Q_OBJECT
  private slots:
    void thePasteArrivesOnceInTheFocusedWindow() {
        WaylandProbe hand;
        QVERIFY(hand.isReady());
        PasteTargetProcess target(QStringLiteral(PASTE_TARGET));
        QVERIFY(target.window(kWaitMs) != 0);
        const QRect place(200, 200, 400, 120);
        QVERIFY(QTest::qWaitFor(
            [&] { return WaylandProbe::place(QStringLiteral("paste target"), place, 0, 500); },
            kWaitMs));
        QVERIFY(hand.click(place.center()));
        QTRY_VERIFY_WITH_TIMEOUT(WaylandProbe::isFocused(QStringLiteral("paste target")), kWaitMs);

        const QString face = QStringLiteral("(*´▽｀*)");
        QProcess copier;
        copier.start(QStringLiteral("wl-copy"),
                     {QStringLiteral("--foreground"), QStringLiteral("--"), face});
        const auto stop = qScopeGuard([&] {
            copier.kill();
            copier.waitForFinished();
        });
        QTRY_COMPARE_WITH_TIMEOUT(WaylandProbe::clipboard(), std::optional<QString>(face), kWaitMs);

        const auto keyboard = desktop::WaylandKeyboard::open();
        QVERIFY(keyboard);
        QVERIFY(keyboard->sendPaste());
        QTRY_COMPARE_WITH_TIMEOUT(target.received(), QStringList{face}, kWaitMs);
        QTest::qWait(300);  // one paste, not a key left repeating
        QCOMPARE(target.received(), QStringList{face});
    }

    void noCompositorNoKeyboard() {
        const QByteArray display = qgetenv("WAYLAND_DISPLAY");
        const auto restore = qScopeGuard([&] { qputenv("WAYLAND_DISPLAY", display); });
        qputenv("WAYLAND_DISPLAY", "/nonexistent/wayland-0");
        QVERIFY(!desktop::WaylandKeyboard::open());
    }
};

QTEST_MAIN(TestWaylandKeyboard)
#include "tst_waylandkeyboard.moc"

// SPDX-License-Identifier: MIT
// The paste keys through the virtual keyboard, on the headless compositor of the tests.

#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <memory>
#include <optional>

#include "desktop/pastetargetprocess.h"
#include "desktop/wayland/waylandkeyboard.h"
#include "wayland/waylandprobe.h"

namespace {
// The limit for each polling wait; a wait ends as soon as its condition holds, so only a failing
// run takes this long.
constexpr int kWaitMs = 10000;
// Long enough for a key left repeating to show.
constexpr int kNothingMoreMs = 300;
}  // namespace

// Runs the virtual keyboard end to end: a real program has the focus, wl-copy owns the clipboard,
// and what the program reports as received is the proof. The keys go to whichever window is
// focused, so focus and clipboard must both be settled before the first paste. A second case
// checks that opening fails without a compositor.
class TestWaylandKeyboard final : public QObject {
    Q_OBJECT
  private slots:
    void thePasteArrivesOnceInTheFocusedWindow_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("Qt line edit") << QStringLiteral(PASTE_TARGET) << QStringList();
        // GTK 3 ignored the chord while Insert was the keymap's highest key.
        QTest::newRow("GTK 3 entry")
            << QStringLiteral("python3") << QStringList{QStringLiteral(GTK_PASTE_TARGET)};
    }
    void thePasteArrivesOnceInTheFocusedWindow() {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        WaylandProbe hand;
        QVERIFY(hand.isReady());
        const QString title = QStringLiteral("paste target");
        PasteTargetProcess target(program, arguments + QStringList{"--title", title});
        QVERIFY(target.window(kWaitMs) != 0);
        const QRect place(200, 200, 400, 120);
        // The program has its window before the compositor necessarily lists it under the title,
        // so placing it is retried until it succeeds.
        QVERIFY(
            QTest::qWaitFor([&] { return WaylandProbe::place(title, place, 0, 500); }, kWaitMs));
        QVERIFY(hand.click(place.center()));
        // The click only asks for the focus. Keys sent before it has arrived would go to another
        // window or to none.
        QTRY_VERIFY_WITH_TIMEOUT(WaylandProbe::isFocused(title), kWaitMs);

        const QString face = QStringLiteral("(*´▽｀*)");
        QProcess copier;
        // In the foreground wl-copy stays our child process, so killing it really ends the
        // clipboard's owner. The "--" keeps the text from being read as an option.
        copier.start(QStringLiteral("wl-copy"),
                     {QStringLiteral("--foreground"), QStringLiteral("--"), face});
        // A failed check returns from the function at once; the guard ends the copier on that path
        // too.
        const auto stop = qScopeGuard([&] {
            copier.kill();
            copier.waitForFinished();
        });
        // Starting the process does not mean the text is on offer yet; a paste sent too early
        // would insert whatever was there before.
        QTRY_COMPARE_WITH_TIMEOUT(WaylandProbe::clipboard(), std::optional<QString>(face), kWaitMs);

        const auto keyboard = desktop::WaylandKeyboard::open();
        QVERIFY(keyboard);
        keyboard->watch();
        for (int round = 1; round <= 2; ++round) {
            // Shared with the callback, because a timed-out wait leaves this function while the
            // answer may still come. The empty optional keeps "no answer yet" apart from a
            // failure.
            auto sent = std::make_shared<std::optional<bool>>();
            keyboard->sendPaste([sent](bool ok) { *sent = ok; });
            QTRY_COMPARE_WITH_TIMEOUT(*sent, std::optional<bool>(true), kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(target.received().size(), round, kWaitMs);
            QTest::qWait(kNothingMoreMs);  // one paste, not a key left repeating
            QCOMPARE(target.received().last(), face);
            // Counted again after the pause: the wait above ends at the first moment the count is
            // right and would miss a repeat that follows.
            QCOMPARE(target.received().size(), round);
        }
        // Two asked for at once are typed one after the other, never interleaved.
        auto answers = std::make_shared<QList<bool>>();
        keyboard->sendPaste([answers](bool ok) { answers->append(ok); });
        keyboard->sendPaste([answers](bool ok) { answers->append(ok); });
        QTRY_COMPARE_WITH_TIMEOUT(*answers, (QList<bool>{true, true}), kWaitMs);
        // Two pastes from the rounds above and these two make four.
        QTRY_COMPARE_WITH_TIMEOUT(target.received().size(), 4, kWaitMs);
        // No Shift left down behind the pastes.
        QVERIFY(WaylandProbe::type(QStringLiteral("a")));
        QTRY_COMPARE_WITH_TIMEOUT(target.received(), (QStringList{face, face, face, face, "a"}),
                                  kWaitMs);
    }

    void noCompositorNoKeyboard() {
        const QByteArray display = qgetenv("WAYLAND_DISPLAY");
        // Put back however the test ends, since the variable belongs to the whole process.
        const auto restore = qScopeGuard([&] { qputenv("WAYLAND_DISPLAY", display); });
        // An absolute path is used as the socket itself, without looking in the runtime directory,
        // so no running compositor can be found by accident.
        qputenv("WAYLAND_DISPLAY", "/nonexistent/wayland-0");
        QVERIFY(!desktop::WaylandKeyboard::open());
    }
};

QTEST_MAIN(TestWaylandKeyboard)
#include "tst_waylandkeyboard.moc"

// SPDX-License-Identifier: MIT
// The keyboard picker on a real X server: opened while xterm has the focus, the face picked
// lands in xterm and the focus goes back there.

#include <QListView>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <optional>

#include "app/program.h"
#include "desktop/pastetargetprocess.h"
#include "desktop/x11/x11desktop.h"
#include "desktop/x11/x11shortcut.h"
#include "kao/faceeditor.h"
#include "kao/facehistory.h"
#include "system/pickeroverxterm.h"
#include "system/pointerscript.h"
#include "windows/picker/picker.h"
#include "windows/picker/pickermodel.h"
#include "windows/picker/pickerwindow.h"

namespace {

// Long enough for a paste to arrive anywhere; used only where the test shows none does.
constexpr int kSettleMs = 800;

// The ways to leave the picker. Three of them choose a face; Escape chooses none, and its row
// carries an empty face to say so.
enum class Pick { Key2, Enter, Click, Escape };

// The X11 grab is answered before grabShortcut() returns.
std::optional<desktop::ShortcutGrab> grabNow(desktop::Desktop& desktop, QKeyCombination chord,
                                             std::function<void()> pressed) {
    // Stays empty if no answer has come by the time the call returns, and then equals neither
    // Registered nor Taken in the callers' comparisons. The callback writes to this local by
    // reference, so it relies on being answered within the call.
    std::optional<desktop::ShortcutGrab> grab;
    desktop.grabShortcut(chord, std::move(pressed),
                         [&grab](const desktop::ShortcutAnswer& answer) { grab = answer.grab; });
    return grab;
}

}  // namespace

// Lets Pick serve as a column type for the data rows. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Pick)

class TestPickerX11 final : public QObject, private PickerOverXterm {
    Q_OBJECT
  private slots:
    // One program serves all the tests here, so its history, its picker window and the text in
    // xterm carry over from one test to the next.
    void initTestCase() { startProgram(false, {600, 500}, {900, 500}); }
    // Ends the program while the test run is still going, not when the test object is destroyed.
    void cleanupTestCase() { m_program.reset(); }

    // Qt Test calls this before every data row too, so each one begins from xterm.
    void init() { focusXterm(); }

    // The faces follow the slots' order: the first is (^o^), the second (ｰ_ｰ#), the third (;_;).
    void aPickLandsInXterm_data() {
        QTest::addColumn<Pick>("pick");
        QTest::addColumn<QString>("face");
        QTest::newRow("2: the second slot") << Pick::Key2 << QStringLiteral("(ｰ_ｰ#)");
        QTest::newRow("Enter: the first, highlighted") << Pick::Enter << QStringLiteral("(^o^)");
        QTest::newRow("a click on the third") << Pick::Click << QStringLiteral("(;_;)");
        QTest::newRow("Esc: nothing") << Pick::Escape << QString();
    }
    // Opens the picker by command, without the keyboard chord, leaves it in the row's way and
    // checks what xterm received beyond the first m_sent characters.
    void aPickLandsInXterm() {
        QFETCH(Pick, pick);
        QFETCH(QString, face);
        m_program->carryOut(app::Command::Pick);
        windows::PickerWindow* picker = m_program->picker()->window();
        QVERIFY(picker);
        QVERIFY(QTest::qWaitForWindowActive(picker));
        // The keys below are sent through the X server, which hands them to the window that has
        // its keyboard focus, whatever Qt believes to be active.
        waitForKeyboardIn(picker);
        // At the pointer, whole on the screen.
        QVERIFY(
            picker->frameGeometry().contains(QCursor::pos()) ||
            !picker->screen()->availableGeometry().contains(QRect(QCursor::pos(), picker->size())));
        // The check above asks for the pointer inside the frame only if a picker starting at the
        // pointer would fit the available area. Near an edge it may have to shift, but it must
        // still be whole.
        QVERIFY(picker->screen()->availableGeometry().contains(picker->frameGeometry()));
        // A failing QVERIFY returns from the function at once. Without this guard a button left
        // down on the server would spoil the tests that follow.
        const auto letGo = qScopeGuard([this] { m_hand.pressButton(false); });
        switch (pick) {
            case Pick::Key2:
                m_hand.typeKey("2");
                break;
            case Pick::Enter:
                m_hand.typeKey("Return");
                break;
            case Pick::Escape:
                m_hand.typeKey("Escape");
                break;
            case Pick::Click: {
                QListView* list = picker->list();
                // Rows count from 0, so 2 is the third face. visualRect() answers in viewport
                // coordinates, which is why the point is mapped from the viewport and not from the
                // list.
                const QRect row = list->visualRect(list->model()->index(2, 0));
                PointerScript script(m_hand);
                script.click(list->viewport()->mapToGlobal(row.center()));
                // The script is local to this case, so it has to finish before the block is left.
                QTRY_VERIFY_WITH_TIMEOUT(script.isDone(), kWaitMs);
                break;
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(!picker->isVisible(), kWaitMs);
        if (face.isEmpty()) {
            // That nothing comes cannot be polled for: the test waits out the time a paste would
            // take, then expects the length unchanged.
            QTest::qWait(kSettleMs);
            QCOMPARE(m_xterm.received().size(), m_sent);
        } else {
            // Skips what earlier tests left in the terminal. With m_sent at 5 and (^o^)(ｰ_ｰ#)
            // received, mid(5) is (ｰ_ｰ#).
            QTRY_COMPARE_WITH_TIMEOUT(m_xterm.received().mid(m_sent), face, kWaitMs);
            // The newest face comes first in the history. value(0) gives an empty string for an
            // empty history, so the comparison fails instead of reading out of range.
            QCOMPARE(m_program->history().faces().value(0), face);
            QCOMPARE(m_program->editor().gousei(), face);
        }
        expectTypingGoesOn();
    }

    void theChordOpensThePickerAtThePointer() {
        // Ctrl+Alt+K, pressed as a user does, while xterm has the focus.
        m_hand.movePointer(QPoint(300, 200));
        // The modifiers go down before the letter and are up again before the picker is used, or
        // the "2" typed later would arrive as Ctrl+Alt+2.
        m_hand.pressKey("Control_L", true);
        m_hand.pressKey("Alt_L", true);
        m_hand.typeKey("k");
        m_hand.pressKey("Alt_L", false);
        m_hand.pressKey("Control_L", false);
        // An earlier test may already have made the window, so this shows only that it exists. The
        // waits after it show that the chord brought it up.
        QTRY_VERIFY_WITH_TIMEOUT(m_program->picker() && m_program->picker()->window(), kWaitMs);
        windows::PickerWindow* picker = m_program->picker()->window();
        QVERIFY(QTest::qWaitForWindowActive(picker));
        waitForKeyboardIn(picker);
        QVERIFY(picker->frameGeometry().contains(QPoint(300, 200)));
        // A look at it as a user sees it, when asked for.
        const QString shot = qEnvironmentVariable("PICORAN_PICKER_SHOT");
        // execute() blocks until the picture is taken, so the picker is still open in it.
        if (!shot.isEmpty()) QProcess::execute(QStringLiteral("import"), {"-window", "root", shot});
        m_hand.typeKey("2");
        QTRY_COMPARE_WITH_TIMEOUT(m_xterm.received().mid(m_sent), QStringLiteral("(ｰ_ｰ#)"),
                                  kWaitMs);
        // The face arriving is not enough: the keyboard focus must be back with xterm as well.
        QTRY_COMPARE_WITH_TIMEOUT(m_hand.managedClient(m_hand.focus()), m_xtermWindow, kWaitMs);
    }

    // Plays both sides of a conflict: another holder has the chord first, our grab is refused, and
    // once the holder lets go the same grab succeeds.
    void aChordAnotherProgramHoldsIsNotTaken() {
        const auto chord = desktop::parseShortcut(QStringLiteral("Ctrl+Alt+L"));
        QVERIFY(chord);
        int otherPresses = 0;
        // The result is a pair: first keeps the grab alive, second tells how the request went.
        auto other = desktop::X11Shortcut::grab(nullptr, *desktop::x11Chord(*chord),
                                                [&otherPresses] { ++otherPresses; });
        QCOMPARE(other.second, desktop::ShortcutGrab::Registered);
        auto ours = desktop::X11Desktop::open();
        QVERIFY(ours);
        // X refuses a key grab when a different client already holds the same key and modifiers.
        // Our callback is empty because it must not be needed.
        QCOMPARE(grabNow(*ours, *chord, [] {}), std::optional(desktop::ShortcutGrab::Taken));
        // The other program still has it, with Num Lock too.
        m_hand.pressKey("Num_Lock", true);
        // Press and release switch the lock on, and it stays on during the chord. To X the lock is
        // one more modifier, so a grab of plain Ctrl+Alt+L would not match by itself.
        m_hand.pressKey("Num_Lock", false);
        m_hand.pressKey("Control_L", true);
        m_hand.pressKey("Alt_L", true);
        m_hand.typeKey("l");
        m_hand.pressKey("Alt_L", false);
        m_hand.pressKey("Control_L", false);
        // Switches the lock off again; its state belongs to the server and would outlast this
        // test.
        m_hand.pressKey("Num_Lock", true);
        m_hand.pressKey("Num_Lock", false);
        QTRY_COMPARE_WITH_TIMEOUT(otherPresses, 1, kWaitMs);
        // Gives the chord up. Without this the next grab would be answered Taken again.
        other.first.reset();
        int ourPresses = 0;
        QCOMPARE(grabNow(*ours, *chord, [&ourPresses] { ++ourPresses; }),
                 std::optional(desktop::ShortcutGrab::Registered));
        m_hand.pressKey("Control_L", true);
        m_hand.pressKey("Alt_L", true);
        m_hand.typeKey("l");
        m_hand.pressKey("Alt_L", false);
        m_hand.pressKey("Control_L", false);
        QTRY_COMPARE_WITH_TIMEOUT(ourPresses, 1, kWaitMs);
        QCOMPARE(m_xterm.received().size(), m_sent);  // the chord reached nobody else
    }

    void aStartWithPickTakesTheFocusFromWhereTheUserTyped_data() {
        QTest::addColumn<bool>("qtTarget");
        QTest::addColumn<QByteArray>("startupId");
        QTest::addColumn<bool>("afterAPick");
        QTest::newRow("xterm") << false << QByteArray() << false;
        // Its user time is newer than any the running copy saw: a window manager that
        // prevents focus stealing refuses the picker an application's request.
        QTest::newRow("a Qt window typed in just now") << true << QByteArray() << false;
        // The id must show up unchanged on the picker's window, where startupIdOf() reads it back.
        QTest::newRow("with the launcher's startup id")
            << true << QByteArrayLiteral("launcher-42-host-picoran-0_TIME1000") << false;
        // While Qt still holds the picker just hidden as its focus window.
        QTest::newRow("right after a pick") << false << QByteArray() << true;
    }
    // Starts a second copy with --pick while the user is typing elsewhere. The copy already
    // running must open its picker, get the keyboard, deliver the face to the window typed in and
    // give the focus back to it.
    void aStartWithPickTakesTheFocusFromWhereTheUserTyped() {
        QFETCH(bool, qtTarget);
        QFETCH(QByteArray, startupId);
        QFETCH(bool, afterAPick);
        // Started only for the rows with a Qt target; the other rows type into xterm, which init()
        // has focused.
        std::optional<PasteTargetProcess> target;
        if (qtTarget) {
            target.emplace(QStringLiteral(PASTE_TARGET));
            const desktop::WindowId window = target->window(kWaitMs);
            QVERIFY(window != 0);
            // A click makes sense only once the window manager has taken the window on.
            QTRY_VERIFY_WITH_TIMEOUT(m_hand.managedClient(window) != 0, kWaitMs);
            const auto letGo = qScopeGuard([this] { m_hand.pressButton(false); });
            PointerScript script(m_hand);
            script.click(m_hand.centre(window));
            QTRY_VERIFY_WITH_TIMEOUT(script.isDone(), kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(m_hand.managedClient(m_hand.focus()), window, kWaitMs);
            // A real key press makes this window the one the user touched last, which is the
            // situation the row is about.
            m_hand.typeKey("x");
            QTRY_COMPARE_WITH_TIMEOUT(target->received(), QStringList{"x"}, kWaitMs);
        }
        // Taken down before any picker opens, as the window the focus must return to at the end.
        const desktop::WindowId typedIn = m_hand.managedClient(m_hand.focus());
        if (afterAPick) {
            m_program->carryOut(app::Command::Pick);
            QTRY_VERIFY_WITH_TIMEOUT(m_program->picker()->window()->isActiveWindow(), kWaitMs);
            waitForKeyboardIn(m_program->picker()->window());
            m_hand.typeKey("2");
            QTRY_COMPARE_WITH_TIMEOUT(m_xterm.received().mid(m_sent), QStringLiteral("(ｰ_ｰ#)"),
                                      kWaitMs);
            // Counts the first face as seen. Otherwise the last comparison would find (ｰ_ｰ#)(^o^)
            // where it expects (^o^) alone.
            m_sent = m_xterm.received().size();
        }

        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // An id inherited from whoever launched the tests would be passed on to the second copy,
        // and the rows that expect no id would fail.
        environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
        environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
        if (!startupId.isEmpty())
            environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"),
                               QString::fromLatin1(startupId));
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(PICORAN_EXE), {QStringLiteral("--pick")});
        // The running copy answers from this event loop: no blocking wait here.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, kWaitMs);
        // An exit code means something only after a normal exit, so that is checked first.
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        windows::PickerWindow* picker = m_program->picker()->window();
        // The widget's own view: a stale focus window would pass a QWindow-based wait.
        QTRY_VERIFY_WITH_TIMEOUT(picker->isActiveWindow(), kWaitMs);
        // Asks the server as well, since Qt's own view of the active window does not prove the
        // window manager agreed.
        QTRY_COMPARE_WITH_TIMEOUT(m_hand.activeWindow(), desktop::WindowId(picker->winId()),
                                  kWaitMs);
        QCOMPARE(startupIdOf(picker->winId()), startupId);
        waitForKeyboardIn(picker);
        // No two-instances box: the picker is the only new window.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->inherits("QMessageBox")) QFAIL("a box showed");

        m_hand.typeKey("1");
        const QString face = QStringLiteral("(^o^)");
        if (target) {
            // The x typed earlier is an entry of its own in the list, and the face must follow it
            // as exactly one more.
            QTRY_COMPARE_WITH_TIMEOUT(target->received(), (QStringList{"x", face}), kWaitMs);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(m_xterm.received().mid(m_sent), face, kWaitMs);
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_hand.managedClient(m_hand.focus()), typedIn, kWaitMs);
    }

  private:
    // The launch the window manager was told of, as the program set it on the window.
    static QByteArray startupIdOf(WId window) {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {"-id", QString::number(window), "-notype", "_NET_STARTUP_ID"});
        // This wait may block, as xprop asks the X server and not this program. The text returned
        // on a timeout matches no expected id, so it shows up in the failed comparison.
        if (!xprop.waitForFinished(kWaitMs)) return "xprop did not answer";
        const QByteArray out = xprop.readAllStandardOutput().trimmed();
        // From _NET_STARTUP_ID = "ab" the part after the first quote is ab", and dropping one
        // character leaves ab. That needs the newline trimmed off before. An unset property prints
        // no quote and gives an empty id.
        const qsizetype quote = out.indexOf('"');
        return quote < 0 ? QByteArray() : out.mid(quote + 1).chopped(1);
    }
};

QTEST_MAIN(TestPickerX11)
#include "tst_picker_x11.moc"

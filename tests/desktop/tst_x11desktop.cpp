// SPDX-License-Identifier: MIT
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "desktop/pastetargetprocess.h"
#include "desktop/selectionthiefprocess.h"
#include "desktop/session/createdesktop.h"
#include "desktop/x11/x11desktop.h"
#include "desktop/x11probe.h"
#include "desktop/xtermtarget.h"

using desktop::PasteOutcome;
using desktop::WindowId;

Q_DECLARE_METATYPE(desktop::PasteOutcome)

namespace desktop {
char* toString(PasteOutcome outcome) {
    static const char* const names[] = {"Pasted",       "NoTarget", "NoFocus",
                                        "ModifierHeld", "NoKeys",   "SelectionLost"};
    const int index = static_cast<int>(outcome);
    return qstrdup(index >= 0 && index < 6 ? names[index] : "none");
}
}  // namespace desktop

namespace {
// Generous bounds for the test side only: a loaded two-core machine may be slow to map a
// window or start a program; the waits poll and end as soon as the condition holds.
constexpr int kStartMs = 20000;
constexpr int kArriveMs = 10000;

// The paste target program under test's own name and timeout.
class PasteTarget final {
  public:
    explicit PasteTarget(const QStringList& arguments = {})
        : m_process(QStringLiteral(PASTE_TARGET), arguments) {}
    WindowId window() { return m_process.window(kStartMs); }
    QStringList received() { return m_process.received(); }

  private:
    PasteTargetProcess m_process;
};

}  // namespace

class TestX11Desktop final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void connectsOnFirstUse();
    void copySetsClipboardAndSelection();
    void pasteIntoQtField_data();
    void pasteIntoQtField();
    void pasteIntoXterm_data();
    void pasteIntoXterm();
    void nothingPastedElsewhere_data();
    void nothingPastedElsewhere();
    void heldModifierStopsThePaste();
    void nothingRunsInsideAPaste();
    void onlyTheFaceIsPasted_data();
    void onlyTheFaceIsPasted();
    void pasteIntoTitledFollowsTheStack();
    void pasteIntoTitledReadsLatin1Titles();
    void topmostOnAndOff();
    void anotherAlwaysOnTopWindowTheUserIsInStaysAbove();

  private:
    /** Waits until the target's window is mapped and managed, then puts the pointer on it. */
    void pointAt(WindowId window);
    /** Gives the keyboard focus to our own field, as after a press on one of our buttons. */
    void activateOwn();
    /** Types a key into the focused window and waits for it in our own field. */
    void typeSentinelIntoOwn();
    /** A face pressed on our window and released over another one. */
    void pasteFromOwnInto(WindowId window, const QString& face);

    /** How the last paste ended; fails the test when there was none. */
    PasteOutcome lastPaste() const { return m_desktop->lastPaste().value_or(PasteOutcome(-1)); }
    /** Pastes face at the pointer and waits for the answer: how it ended. */
    PasteOutcome pasteHere(const QString& face);
    /** Pastes face into the window titled so and waits for the answer. */
    desktop::TitledPaste pasteTitled(const QString& prefix, const QString& face);

    X11Probe m_probe;
    std::unique_ptr<desktop::X11Desktop> m_desktop;
    QLineEdit m_own;
};

void TestX11Desktop::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(m_probe.isOpen());
    const auto created = desktop::createDesktop();
    QVERIFY2(dynamic_cast<desktop::X11Desktop*>(created.get()), "xcb without the X11 desktop");
    m_desktop = desktop::X11Desktop::open();
    QVERIFY(m_desktop);
    m_own.setWindowTitle(QStringLiteral("own window"));
    m_own.resize(300, 60);
    m_own.move(700, 600);
    m_own.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_own, kStartMs));
}

void TestX11Desktop::connectsOnFirstUse() {
    // Start-up opens no connection of its own; the first request that needs one does.
    const auto created = desktop::createDesktop();
    auto* x11 = dynamic_cast<desktop::X11Desktop*>(created.get());
    QVERIFY(x11);
    x11->copyText(QStringLiteral("(^o^)"));
    QVERIFY(!x11->isConnected());
    x11->beep();
    QVERIFY(x11->isConnected());
    // A question about the connection opens it too.
    const auto asked = desktop::createDesktop();
    QVERIFY(asked->pastesAtPointer());
}

void TestX11Desktop::pointAt(WindowId window) {
    QTRY_VERIFY_WITH_TIMEOUT(window != 0 && m_probe.isViewable(window), kStartMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_probe.managedClient(window) != 0, kStartMs);
    m_probe.movePointer(m_probe.centre(window));
}

void TestX11Desktop::activateOwn() {
    m_own.clear();
    // A target mapped just before may still be handed the focus by the window manager: ask
    // again until our window has it and keeps it a moment.
    const WindowId own = m_own.winId();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            if (m_probe.focus() != own) {
                m_own.activateWindow();
                m_own.setFocus();
                return false;
            }
            QTest::qWait(150);
            return m_probe.focus() == own;
        }(),
        kStartMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_own.isActiveWindow(), kStartMs);
}

void TestX11Desktop::typeSentinelIntoOwn() {
    // X delivers events in order: had the paste typed anything, it would show before this key.
    m_probe.typeKey("z");
    QTRY_COMPARE_WITH_TIMEOUT(m_own.text(), QStringLiteral("z"), kArriveMs);
}

void TestX11Desktop::pasteFromOwnInto(WindowId window, const QString& face) {
    pointAt(window);
    if (QTest::currentTestFailed()) return;
    activateOwn();
    if (QTest::currentTestFailed()) return;
    m_desktop->copyText(face);
    QCOMPARE(pasteHere(face), PasteOutcome::Pasted);
}

PasteOutcome TestX11Desktop::pasteHere(const QString& face) {
    auto answered = std::make_shared<bool>(false);
    m_desktop->pasteAtCursor(face, [answered](desktop::PointerPaste) { *answered = true; });
    if (!QTest::qWaitFor([&] { return *answered; }, kArriveMs)) return PasteOutcome(-1);
    return lastPaste();
}

desktop::TitledPaste TestX11Desktop::pasteTitled(const QString& prefix, const QString& face) {
    auto answer = std::make_shared<std::optional<desktop::TitledPaste>>();
    m_desktop->pasteIntoTitled(prefix, face,
                               [answer](desktop::TitledPaste pasted) { *answer = pasted; });
    (void)QTest::qWaitFor([&] { return answer->has_value(); }, kArriveMs);
    return answer->value_or(desktop::TitledPaste(-1));
}

void TestX11Desktop::copySetsClipboardAndSelection() {
    const QString face = QStringLiteral(" ＼(^o^)／ ");
    m_desktop->copyText(face);
    QClipboard* clipboard = QGuiApplication::clipboard();
    QCOMPARE(clipboard->text(QClipboard::Clipboard), face);
    QVERIFY(clipboard->supportsSelection());
    QCOMPARE(clipboard->text(QClipboard::Selection), face);
}

void TestX11Desktop::pasteIntoQtField_data() {
    QTest::addColumn<QString>("face");
    QTest::newRow("full-width arms") << QStringLiteral("＼(^o^)／");
    QTest::newRow("half-width katakana") << QStringLiteral("ﾍ(ﾟ∀ﾟﾍ)");
    QTest::newRow("composed, a space each end") << QStringLiteral(" (^o^) ");
}

void TestX11Desktop::pasteIntoQtField() {
    QFETCH(QString, face);
    PasteTarget target;
    pasteFromOwnInto(target.window(), face);
    if (QTest::currentTestFailed()) return;
    QTRY_VERIFY_WITH_TIMEOUT(!target.received().isEmpty(), kArriveMs);
    QCOMPARE(target.received(), QStringList{face});
}

void TestX11Desktop::pasteIntoXterm_data() {
    QTest::addColumn<QString>("face");
    QTest::newRow("ASCII face") << QStringLiteral(" (^_^)/~ ");
    QTest::newRow("Japanese face, UTF-8 terminal") << QStringLiteral("＼(^o^)／");
}

void TestX11Desktop::pasteIntoXterm() {
    QFETCH(QString, face);
    XtermTarget xterm;
    const WindowId window = xterm.window(kStartMs);
    QVERIFY(window != 0);
    pasteFromOwnInto(window, face);
    if (QTest::currentTestFailed()) return;
    QTRY_COMPARE_WITH_TIMEOUT(xterm.received(), face, kArriveMs);
}

void TestX11Desktop::nothingPastedElsewhere_data() {
    QTest::addColumn<QString>("over");
    QTest::addColumn<PasteOutcome>("outcome");
    QTest::newRow("release over our own window") << QStringLiteral("own") << PasteOutcome::NoTarget;
    QTest::newRow("release over the bare desktop")
        << QStringLiteral("root") << PasteOutcome::NoTarget;
    QTest::newRow("target that never takes the focus")
        << QStringLiteral("refusing") << PasteOutcome::NoFocus;
}

void TestX11Desktop::nothingPastedElsewhere() {
    QFETCH(QString, over);
    QFETCH(PasteOutcome, outcome);
    std::optional<PasteTarget> refusing;
    if (over == QLatin1String("refusing")) {
        refusing.emplace(QStringList{QStringLiteral("--no-focus")});
        pointAt(refusing->window());
    } else if (over == QLatin1String("own")) {
        pointAt(m_own.winId());
    } else {
        m_probe.movePointer({1275, 1019});  // nothing is ever shown in that corner
    }
    activateOwn();
    m_desktop->copyText(QStringLiteral("PASTED"));
    // A paste that hangs instead of giving up after its bounded waits never answers.
    QCOMPARE(pasteHere(QStringLiteral("PASTED")), outcome);
    typeSentinelIntoOwn();
}

void TestX11Desktop::heldModifierStopsThePaste() {
    PasteTarget target;
    pointAt(target.window());
    activateOwn();
    m_desktop->copyText(QStringLiteral("PASTED"));
    m_probe.pressKey("Control_L", true);
    const PasteOutcome outcome = pasteHere(QStringLiteral("PASTED"));
    m_probe.pressKey("Control_L", false);
    QCOMPARE(outcome, PasteOutcome::ModifierHeld);
    // The target was activated, so a typed key lands there; it must be the first text it saw.
    m_probe.typeKey("z");
    QTRY_VERIFY_WITH_TIMEOUT(!target.received().isEmpty(), kArriveMs);
    QCOMPARE(target.received(), QStringList{QStringLiteral("z")});
}

// The waits of a paste are steps of the event loop: a timer (the save timer, a hand-over
// command, the palette's repaint) runs between them, never inside the call that started it,
// and the paste still ends as it would have.
void TestX11Desktop::nothingRunsInsideAPaste() {
    PasteTarget target;
    pointAt(target.window());
    activateOwn();
    const QString face = QStringLiteral("(ｰ_ｰ#)");
    m_desktop->copyText(face);
    bool inCall = false;
    bool answered = false;
    int ranInside = 0;
    int ranDuring = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    connect(&tick, &QTimer::timeout, this, [&] {
        if (inCall)
            ++ranInside;
        else if (!answered)
            ++ranDuring;
    });
    tick.start();
    inCall = true;
    m_desktop->pasteAtCursor(face, [&](desktop::PointerPaste) { answered = true; });
    inCall = false;
    QTRY_VERIFY_WITH_TIMEOUT(answered, kArriveMs);
    tick.stop();
    QCOMPARE(lastPaste(), PasteOutcome::Pasted);
    QCOMPARE(ranInside, 0);
    QVERIFY2(ranDuring > 0, "the event loop never ran during the paste");
    QTRY_COMPARE_WITH_TIMEOUT(target.received(), QStringList{face}, kArriveMs);
}

void TestX11Desktop::onlyTheFaceIsPasted_data() {
    QTest::addColumn<QString>("into");
    QTest::addColumn<QStringList>("thief");
    QTest::addColumn<bool>("ownSelection");
    QTest::addColumn<PasteOutcome>("outcome");
    const QStringList primary{"--primary"};
    const QStringList both{"--primary", "--clipboard"};
    // xterm pastes PRIMARY on Shift+Insert, a Qt field CLIPBOARD.
    QTest::newRow("PRIMARY taken, xterm") << "xterm" << primary << false << PasteOutcome::Pasted;
    QTest::newRow("PRIMARY and CLIPBOARD taken, xterm")
        << "xterm" << both << false << PasteOutcome::Pasted;
    QTest::newRow("CLIPBOARD taken, Qt field")
        << "qt" << QStringList{"--clipboard"} << false << PasteOutcome::Pasted;
    QTest::newRow("a selection in our own field, xterm")
        << "xterm" << QStringList{} << true << PasteOutcome::Pasted;
    QTest::newRow("a program that takes them back at once, xterm")
        << "xterm" << QStringList{"--primary", "--clipboard", "--fight"} << false
        << PasteOutcome::SelectionLost;
    QTest::newRow("a program that takes them back at once, Qt field")
        << "qt" << QStringList{"--primary", "--clipboard", "--fight"} << false
        << PasteOutcome::SelectionLost;
}

void TestX11Desktop::onlyTheFaceIsPasted() {
    QFETCH(QString, into);
    QFETCH(QStringList, thief);
    QFETCH(bool, ownSelection);
    QFETCH(PasteOutcome, outcome);
    std::optional<XtermTarget> xterm;
    std::optional<PasteTarget> field;
    WindowId window = 0;
    if (into == QLatin1String("xterm")) {
        xterm.emplace();
        window = xterm->window(kStartMs);
    } else {
        field.emplace();
        window = field->window();
    }
    QVERIFY(window != 0);
    pointAt(window);
    activateOwn();
    const QString face = QStringLiteral("＼(^o^)／");
    m_desktop->copyText(face);
    // Between the press that copied and the release, someone else takes the selections.
    SelectionThiefProcess other;
    if (!thief.isEmpty()) QVERIFY(other.take(thief, kStartMs));
    if (ownSelection)
        QGuiApplication::clipboard()->setText(QStringLiteral("OWN"), QClipboard::Selection);
    QCOMPARE(pasteHere(face), outcome);
    const auto received = [&] { return xterm ? xterm->received() : field->received().join('|'); };
    const QString pasted = outcome == PasteOutcome::Pasted ? face : QString();
    if (!pasted.isEmpty()) QTRY_COMPARE_WITH_TIMEOUT(received(), pasted, kArriveMs);
    // The focus is on the target either way: a lower-case letter typed now arrives as typed,
    // and after exactly what was pasted.
    m_probe.typeKey("z");
    const QString typed = xterm ? pasted + "z" : (pasted.isEmpty() ? "z" : pasted + "|z");
    QTRY_COMPARE_WITH_TIMEOUT(received(), typed, kArriveMs);
}

void TestX11Desktop::pasteIntoTitledFollowsTheStack() {
    PasteTarget first({"--title", "memo - first", "--at", "100,100"});
    PasteTarget second({"--title", "memo - second", "--at", "600,100"});
    const WindowId firstWindow = first.window();
    const WindowId secondWindow = second.window();
    QTRY_VERIFY_WITH_TIMEOUT(firstWindow != 0 && m_probe.managedClient(firstWindow), kStartMs);
    QTRY_VERIFY_WITH_TIMEOUT(secondWindow != 0 && m_probe.managedClient(secondWindow), kStartMs);
    // Ours matches too, and is the top-most every time: the click was on it.
    m_own.setWindowTitle(QStringLiteral("memo - own"));
    const auto restoreTitle = qScopeGuard([this] { m_own.setWindowTitle("own window"); });
    struct Step {
        const char* prefix;
        const char* face;
        WindowId into;
    };
    // An exact title raises its window; the bare prefix then finds that one, the upper.
    const Step steps[] = {{"memo - first", "A", firstWindow},
                          {"memo", "B", firstWindow},
                          {"memo - second", "C", secondWindow},
                          {"memo", "D", secondWindow}};
    QStringList toFirst, toSecond;
    for (const Step& step : steps) {
        activateOwn();
        if (QTest::currentTestFailed()) return;
        m_desktop->copyText(QString::fromLatin1(step.face));
        QCOMPARE(pasteTitled(QString::fromLatin1(step.prefix), QString::fromLatin1(step.face)),
                 desktop::TitledPaste::Pasted);
        (step.into == firstWindow ? toFirst : toSecond) << QString::fromLatin1(step.face);
        QTRY_COMPARE_WITH_TIMEOUT(first.received(), toFirst, kArriveMs);
        QTRY_COMPARE_WITH_TIMEOUT(second.received(), toSecond, kArriveMs);
        QCOMPARE(m_probe.managedClient(m_probe.focus()), step.into);
    }
    activateOwn();
    QCOMPARE(pasteTitled(QStringLiteral("memo - own"), QStringLiteral("D")),
             desktop::TitledPaste::NotFound);
    typeSentinelIntoOwn();
}

void TestX11Desktop::pasteIntoTitledReadsLatin1Titles() {
    const WindowId bare = m_probe.createLatin1Window("caf\xe9 - menu", {900, 300});
    const auto destroy = qScopeGuard([this, bare] { m_probe.destroyWindow(bare); });
    QTRY_VERIFY_WITH_TIMEOUT(m_probe.managedClient(bare) == bare, kStartMs);
    activateOwn();
    m_desktop->copyText(QStringLiteral("PASTED"));
    QCOMPARE(pasteTitled(QStringLiteral("café"), QStringLiteral("PASTED")),
             desktop::TitledPaste::Pasted);
    QCOMPARE(m_probe.focus(), bare);
}

void TestX11Desktop::topmostOnAndOff() {
    const QString above = QStringLiteral("_NET_WM_STATE_ABOVE");
    QWindow* window = m_own.windowHandle();
    QVERIFY(window);
    const WindowId id = m_own.winId();
    QVERIFY(!m_probe.netWmState(id).contains(above));
    m_desktop->setTopmost(window, true);
    QTRY_VERIFY_WITH_TIMEOUT(m_probe.netWmState(id).contains(above), kArriveMs);
    m_desktop->setTopmost(window, true);  // the once-a-second re-assertion
    m_desktop->setTopmost(window, false);
    QTRY_VERIFY_WITH_TIMEOUT(!m_probe.netWmState(id).contains(above), kArriveMs);
    m_desktop->setTopmost(window, false);
    m_desktop->setTopmost(window, true);
    QTRY_VERIFY_WITH_TIMEOUT(m_probe.netWmState(id).contains(above), kArriveMs);
    m_desktop->setTopmost(window, false);
    QTRY_VERIFY_WITH_TIMEOUT(!m_probe.netWmState(id).contains(above), kArriveMs);
}

// The once-a-second re-assertion raised our window over the box of a second copy of ours.
void TestX11Desktop::anotherAlwaysOnTopWindowTheUserIsInStaysAbove() {
    QWindow* window = m_own.windowHandle();
    const WindowId own = m_own.winId();
    m_desktop->setTopmost(window, true);
    QTRY_VERIFY_WITH_TIMEOUT(m_probe.netWmState(own).contains("_NET_WM_STATE_ABOVE"), kArriveMs);
    const WindowId box = m_probe.createLatin1Window("another copy's box", m_own.pos());
    const auto destroy = qScopeGuard([this, box, window] {
        m_probe.destroyWindow(box);
        m_desktop->setTopmost(window, false);
    });
    QTRY_VERIFY_WITH_TIMEOUT(m_probe.managedClient(box) == box, kStartMs);
    m_probe.setAbove(box);
    m_probe.activate(box);
    QTRY_VERIFY_WITH_TIMEOUT(m_probe.netWmState(box).contains("_NET_WM_STATE_ABOVE"), kArriveMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_probe.focus(), box, kArriveMs);
    auto above = [this](WindowId upper, WindowId lower) {
        const QList<WindowId> stack = m_probe.stacking();
        return stack.indexOf(upper) > stack.indexOf(lower) && stack.contains(lower);
    };
    QTRY_VERIFY_WITH_TIMEOUT(above(box, own), kArriveMs);
    for (int second = 0; second < 3; ++second) {
        m_desktop->setTopmost(window, true);
        QTest::qWait(100);
        QVERIFY(above(box, own));
    }
    // The user back in our window: raised again as ever.
    activateOwn();
    m_desktop->setTopmost(window, true);
    QTRY_VERIFY_WITH_TIMEOUT(above(own, box), kArriveMs);
}

QTEST_MAIN(TestX11Desktop)
#include "tst_x11desktop.moc"

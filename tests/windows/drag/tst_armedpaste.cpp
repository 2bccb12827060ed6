// SPDX-License-Identifier: MIT
#include <QTest>

#include "windows/drag/armedpaste.h"

using namespace windows;

namespace {

/** One event fed to the machine at a time of the fake clock, and what it must answer. */
struct Event {
    enum Kind { Arm, Deactivate, Activate, Tick, Disarm } kind;
    std::int64_t atMs = 0;
    bool held = false;
    ArmedStep expected = ArmedStep::Nothing;
};
using Script = std::vector<Event>;

Event arm(std::int64_t at) {
    return {Event::Arm, at};
}
Event clickAway(std::int64_t at, ArmedStep expected = ArmedStep::Nothing, bool held = false) {
    return {Event::Deactivate, at, held, expected};
}
Event tick(std::int64_t at, ArmedStep expected = ArmedStep::Nothing, bool held = false) {
    return {Event::Tick, at, held, expected};
}
Event backToUs() {
    return {Event::Activate};
}
Event disarm() {
    return {Event::Disarm};
}

constexpr ArmedStep kPaste = ArmedStep::Paste;
constexpr ArmedStep kExpired = ArmedStep::Expired;

const char* name(ArmedStep step) {
    switch (step) {
        case ArmedStep::Nothing:
            return "Nothing";
        case ArmedStep::Paste:
            return "Paste";
        case ArmedStep::Expired:
            return "Expired";
    }
    return "?";
}

}  // namespace

Q_DECLARE_METATYPE(Script)

class TestArmedPaste final : public QObject {
    Q_OBJECT
  private slots:
    void script_data() {
        // Default timing: armed 5000 ms, settle 200 ms, held limit 2000 ms.
        QTest::addColumn<Script>("script");
        QTest::newRow("a click elsewhere pastes once, after the settle")
            << Script{arm(0),     clickAway(1000), tick(1199), tick(1200, kPaste),
                      tick(1300), clickAway(1400), tick(1600), tick(9000)};
        QTest::newRow("no click: expires at the timeout, a later click pastes nothing")
            << Script{arm(0), tick(4999), tick(5000, kExpired), clickAway(5100), tick(5200)};
        QTest::newRow("a click after the timeout expires instead of pasting")
            << Script{arm(0), clickAway(5000, kExpired), tick(5100)};
        QTest::newRow("held keys or buttons delay the paste: the settle runs from the release")
            << Script{arm(0),
                      clickAway(100, ArmedStep::Nothing, true),
                      tick(200, ArmedStep::Nothing, true),
                      tick(1500, ArmedStep::Nothing, true),
                      tick(1510),
                      tick(1709),
                      tick(1710, kPaste)};
        QTest::newRow("let go just before the limit: the settle still runs its course")
            << Script{arm(0), clickAway(100, ArmedStep::Nothing, true),
                      tick(2090, ArmedStep::Nothing, true), tick(2095), tick(2295, kPaste)};
        QTest::newRow("held again during the settle: it starts over at the next release")
            << Script{arm(0),    clickAway(100), tick(250, ArmedStep::Nothing, true),
                      tick(260), tick(459),      tick(460, kPaste)};
        QTest::newRow("held past the limit: given up, never sent as another chord")
            << Script{arm(0), clickAway(100, ArmedStep::Nothing, true),
                      tick(2099, ArmedStep::Nothing, true), tick(2100, kExpired, true), tick(2200)};
        QTest::newRow("disarmed before the click (Esc, a new copy): nothing")
            << Script{arm(0), disarm(), clickAway(100), tick(200), tick(6000)};
        QTest::newRow("disarmed between the click and the paste: nothing")
            << Script{arm(0), clickAway(100), disarm(), tick(200)};
        QTest::newRow("back to us before the paste went: the click was ours")
            << Script{arm(0), clickAway(100), backToUs(), tick(200), clickAway(300), tick(400)};
        QTest::newRow("armed again: a new paste and a new timeout") << Script{
            arm(0),     clickAway(100),  tick(300, kPaste),  arm(3000),
            tick(7999), clickAway(7500), tick(7700, kPaste), tick(8000, ArmedStep::Nothing)};
        QTest::newRow("armed again while armed: the timeout starts over")
            << Script{arm(0), arm(4000), tick(5000), tick(8999), tick(9000, kExpired)};
    }
    void script() {
        QFETCH(Script, script);
        ArmedPaste machine;
        int pastes = 0;
        for (size_t i = 0; i < script.size(); ++i) {
            const Event& event = script[i];
            ArmedStep step = ArmedStep::Nothing;
            switch (event.kind) {
                case Event::Arm:
                    machine.arm(event.atMs);
                    QVERIFY(machine.isArmed());
                    break;
                case Event::Deactivate:
                    step = machine.deactivated(event.atMs, event.held);
                    break;
                case Event::Activate:
                    machine.activated();
                    break;
                case Event::Tick:
                    step = machine.tick(event.atMs, event.held);
                    break;
                case Event::Disarm:
                    QVERIFY(machine.disarm());
                    QVERIFY(!machine.isArmed());
                    break;
            }
            if (step == ArmedStep::Paste) ++pastes;
            if (step != event.expected)
                QFAIL(qPrintable(QStringLiteral("event %1 at %2 ms: %3, expected %4")
                                     .arg(i)
                                     .arg(event.atMs)
                                     .arg(name(step), name(event.expected))));
            if (step != ArmedStep::Nothing) QVERIFY(!machine.isArmed());
        }
        int arms = 0;
        for (const Event& event : script) arms += event.kind == Event::Arm;
        QVERIFY(pastes <= arms);
    }

    void disarmWhenIdleSaysSo() {
        ArmedPaste machine;
        QVERIFY(!machine.disarm());
        machine.arm(0);
        QCOMPARE(machine.tick(5000, false), kExpired);
        QVERIFY(!machine.disarm());  // the title was already restored on expiry
    }

    void nextLook() {
        ArmedPaste machine;
        QCOMPARE(machine.nextTickAt(), std::nullopt);
        machine.arm(1000);
        QCOMPARE(machine.nextTickAt(), std::optional<std::int64_t>(6000));
        QCOMPARE(machine.deactivated(2000, false), ArmedStep::Nothing);
        QCOMPARE(machine.nextTickAt(), std::optional<std::int64_t>(2200));  // the settle
        QCOMPARE(machine.tick(2100, true), ArmedStep::Nothing);
        QCOMPARE(machine.nextTickAt(), std::optional<std::int64_t>(2110));  // polling
        QCOMPARE(machine.tick(2110, false), ArmedStep::Nothing);
        QCOMPARE(machine.nextTickAt(), std::optional<std::int64_t>(2310));  // from the release
        QCOMPARE(machine.tick(2310, false), kPaste);
        QCOMPARE(machine.nextTickAt(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestArmedPaste)
#include "tst_armedpaste.moc"

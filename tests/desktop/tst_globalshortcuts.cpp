// SPDX-License-Identifier: MIT
// The picker's shortcut through the GlobalShortcuts portal, against a fake portal on a
// private session bus (the test runs under dbus-run-session).

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTest>
#include <optional>

#include "desktop/bus/globalshortcuts.h"
#include "desktop/fakeportalprocess.h"

using namespace Qt::StringLiterals;

using desktop::ShortcutGrab;

// Lets the enum travel in a QVariant, which addColumn<ShortcutGrab> and QFETCH need; the macro has
// to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(ShortcutGrab)

namespace {

// An upper bound, not a delay: each wait ends as soon as its condition holds. The limits in
// quick() must run out well before it, or bind() gives up before a NoAnswer can arrive.
constexpr int kWaitMs = 5000;
const QString kAppId = QStringLiteral("io.github.picoran.Picoran");
// The session's token stays the same from run to run: Plasma 5.27 keeps the user's keys under
// it.
const QStringList kAsked{"Register io.github.picoran.Picoran",
                         "shortcuts CreateSession token=picoran with=pick", "ListShortcuts"};
// The line the fake notes for a bind: id, description, then the wanted trigger. CTRL+ALT+k is
// kChord as the portal spells it, so the two change together.
const QString kBind = QStringLiteral("BindShortcuts pick \"顔文字を選ぶ\" CTRL+ALT+k");
const QKeyCombination kChord(Qt::ControlModifier | Qt::AltModifier, Qt::Key_K);

/** Asks for the shortcut and waits for the answer; the answer must not come before bind()
    returns, which would mean a wait inside it. */
std::optional<desktop::ShortcutAnswer> bind(
    desktop::GlobalShortcuts& shortcuts, std::function<void()> pressed = [] {}) {
    std::optional<desktop::ShortcutAnswer> answer;
    shortcuts.bind(kChord, std::move(pressed),
                   [&answer](const desktop::ShortcutAnswer& a) { answer = a; });
    // Checked before qWaitFor() runs the event loop; afterwards an early answer and a proper one
    // would look the same.
    if (answer) {
        qWarning("answered before bind() returned");
        return std::nullopt;
    }
    (void)QTest::qWaitFor([&] { return answer.has_value(); }, kWaitMs);
    // Still empty when the time ran out, so the callers' QVERIFY(answer) fails for a late answer
    // as for an early one; the warning tells them apart.
    return answer;
}

/** Asks again, once the desktop has answered: the answer comes at once. */
std::optional<desktop::ShortcutAnswer> bindAgain(
    desktop::GlobalShortcuts& shortcuts, std::function<void()> pressed = [] {}) {
    std::optional<desktop::ShortcutAnswer> answer;
    shortcuts.bind(kChord, std::move(pressed),
                   [&answer](const desktop::ShortcutAnswer& a) { answer = a; });
    // No event loop runs in between, so this holds a value only if the callback was called inside
    // bind(). An answer posted for later leaves it empty and fails the caller.
    return answer;
}

// Short limits for the tests in which nobody answers, so that they do not sit through the default
// ones.
desktop::GlobalShortcutTiming quick() {
    return {1000, 1000};
}

}  // namespace

// Tests that need a portal start a FakePortal with switches that choose its behaviour, wait for
// isReady(), and only then create GlobalShortcuts. They check both the answer handed to the
// callback and portal.calls(), the fake's record of what it was asked, in order.
class TestGlobalShortcuts final : public QObject {
    Q_OBJECT
  private slots:
    // When this fails Qt Test skips the test functions, so a missing bus shows as one failure
    // instead of a row of timeouts.
    void initTestCase() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }

    void oneSessionOneBindAndEachPressOpens() {
        FakePortal portal;
        QVERIFY(portal.isReady());
        desktop::GlobalShortcuts shortcuts(kAppId);
        int presses = 0;
        QByteArray tokenAtPress;
        // The token has to be copied inside the callback: it is in the environment during the
        // press and gone again by the time the test looks.
        const auto answer = bind(shortcuts, [&presses, &tokenAtPress] {
            ++presses;
            tokenAtPress = qgetenv("XDG_ACTIVATION_TOKEN");
        });
        QVERIFY(answer);
        QCOMPARE(int(answer->grab), int(ShortcutGrab::RegisteredWithDesktop));
        QCOMPARE(answer->trigger, QStringLiteral("CTRL+ALT+k"));
        QCOMPARE(portal.calls(), kAsked + QStringList{kBind});

        portal.tell(QStringLiteral("activate pick"));
        QTRY_COMPARE_WITH_TIMEOUT(presses, 1, kWaitMs);
        // The press lends its right to take the focus to the picker about to open, and only
        // to it: nothing started later inherits the token.
        QCOMPARE(tokenAtPress, QByteArray("token-from-fake"));
        QVERIFY(!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
        // Another shortcut's press is not ours; it goes before the next "pick" on the bus.
        portal.tell(QStringLiteral("activate other"));
        portal.tell(QStringLiteral("activate pick"));
        QTRY_COMPARE_WITH_TIMEOUT(presses, 2, kWaitMs);

        // Asked again in the run: the same answer, no second session, and the press now
        // reaches the newer callback.
        int laterPresses = 0;
        const auto again = bindAgain(shortcuts, [&laterPresses] { ++laterPresses; });
        QVERIFY(again);
        QCOMPARE(int(again->grab), int(ShortcutGrab::RegisteredWithDesktop));
        portal.tell(QStringLiteral("activate pick"));
        QTRY_COMPARE_WITH_TIMEOUT(laterPresses, 1, kWaitMs);
        // Still 2: the first callback is no longer called. This also settles "activate other"
        // above; had it counted, the "pick" sent after it would have made 3.
        QCOMPARE(presses, 2);
        QCOMPARE(portal.calls(), kAsked + QStringList{kBind});
    }

    void theDesktopsAnswerHoldsForTheRun_data() {
        QTest::addColumn<QStringList>("fake");
        QTest::addColumn<ShortcutGrab>("grab");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QStringList>("calls");
        // After a bind that did not succeed the session is given back, hence the extra "close
        // session" at the end.
        const QStringList refused = kAsked + QStringList{kBind, "close session"};
        // This row and the next both have the shortcut listed, yet end differently: a clear no
        // outweighs the list, while a mere failure is overruled by it.
        QTest::newRow("the user says no, the shortcut listed all the same")
            << QStringList{"--bind", "refuse"} << ShortcutGrab::Refused << QString() << refused;
        QTest::newRow("\"could not\" listing ours, as GNOME 48 after Add: bound")
            << QStringList{"--bind", "fail"} << ShortcutGrab::RegisteredWithDesktop
            << u"CTRL+ALT+k"_s << kAsked + QStringList{kBind};
        QTest::newRow("\"could not\" listing nothing")
            << QStringList{"--bind", "broken"} << ShortcutGrab::Failed << QString() << refused;
        QTest::newRow("the user allowed the others but not ours")
            << QStringList{"--bind", "drop"} << ShortcutGrab::Refused << QString() << refused;
        // mid(0, 2) keeps Register and CreateSession. Without a session there is nothing to list,
        // bind or close.
        QTest::newRow("no session is given")
            << QStringList{"--session", "refuse"} << ShortcutGrab::Failed << QString()
            << kAsked.mid(0, 2);
        QTest::newRow("bound with the session, as by Plasma 5.27: no dialog")
            << QStringList{"--session", "binds"} << ShortcutGrab::RegisteredWithDesktop
            << u"CTRL+ALT+k"_s << kAsked;
        // Meta+K is not what kChord asks for, so the row shows that the trigger reported is the
        // desktop's and not an echo of the request.
        QTest::newRow("kept from an earlier run: no dialog, the user's own keys")
            << QStringList{"--listed"} << ShortcutGrab::RegisteredWithDesktop << u"Meta+K"_s
            << kAsked;
        // mid(1) drops Register, which this fake cannot note; its absence must not stop the
        // session from being made.
        QTest::newRow("an older portal without the host registry")
            << QStringList{"--no-registry"} << ShortcutGrab::RegisteredWithDesktop
            << u"CTRL+ALT+k"_s << kAsked.mid(1) + QStringList{kBind};
        QTest::newRow("a portal without GlobalShortcuts: nothing asked past Register")
            << QStringList{"--no-shortcuts"} << ShortcutGrab::Unsupported << QString()
            << kAsked.mid(0, 1);
    }
    void theDesktopsAnswerHoldsForTheRun() {
        QFETCH(QStringList, fake);
        QFETCH(ShortcutGrab, grab);
        QFETCH(QString, trigger);
        QFETCH(QStringList, calls);
        FakePortal portal(fake);
        QVERIFY(portal.isReady());
        desktop::GlobalShortcuts shortcuts(kAppId);
        const auto answer = bind(shortcuts);
        QVERIFY(answer);
        QCOMPARE(int(answer->grab), int(grab));
        QCOMPARE(answer->trigger, trigger);
        // Waits, because "close session" may reach the fake after the answer has reached the
        // callback.
        QTRY_COMPARE_WITH_TIMEOUT(portal.calls(), calls, kWaitMs);

        // A second attempt in the same run asks nothing: no second dialog.
        const auto again = bindAgain(shortcuts);
        QVERIFY(again);
        QCOMPARE(int(again->grab), int(grab));
        // Gives an unwanted call time to arrive; compared at once, the list could match simply
        // because the call was still on its way.
        QTest::qWait(100);
        QCOMPARE(portal.calls(), calls);
    }

    void registerComesFirstOnAConnectionOfItsOwn() {
        FakePortal portal;
        QVERIFY(portal.isReady());
        // What Qt does on the connection it shares, before any shortcut is asked for; the
        // portal then takes no Register on that connection.
        const auto onShared = [](const QString& interface, const QString& method,
                                 const QVariantList& arguments) {
            QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.portal.Desktop"_s,
                                                               u"/org/freedesktop/portal/desktop"_s,
                                                               interface, method);
            call.setArguments(arguments);
            return QDBusConnection::sessionBus().call(call, QDBus::Block, kWaitMs);
        };
        QCOMPARE(onShared(u"org.freedesktop.portal.Settings"_s, u"ReadAll"_s,
                          {QStringList{u"org.freedesktop.appearance"_s}})
                     .type(),
                 QDBusMessage::ReplyMessage);
        // The refusal is part of the setup: if the fake took this Register, the rest would not
        // show that a connection of its own is needed.
        QCOMPARE(onShared(u"org.freedesktop.host.portal.Registry"_s, u"Register"_s,
                          {u"other.App"_s, QVariantMap()})
                     .type(),
                 QDBusMessage::ErrorMessage);

        desktop::GlobalShortcuts shortcuts(kAppId);
        const auto answer = bind(shortcuts);
        QVERIFY(answer);
        QCOMPARE(int(answer->grab), int(ShortcutGrab::RegisteredWithDesktop));
        // The refused attempt stays first in the record, then comes a Register that was taken,
        // which the shared connection could no longer have achieved.
        QCOMPARE(portal.calls(),
                 QStringList{u"Register other.App refused"_s} + kAsked + QStringList{kBind});
    }

    void aPortalThatNeverAnswersHangsNothing_data() {
        QTest::addColumn<QStringList>("fake");
        QTest::addColumn<QStringList>("calls");
        // The calls end at CreateSession: no session was ever handed over, so there is none to
        // close.
        QTest::newRow("the call for a session is never answered")
            << QStringList{"--session", "hang"} << kAsked.mid(0, 2);
        // Order matters here: the open request is closed before the session it belongs to.
        QTest::newRow("the dialog is never answered: it is closed, and the session")
            << QStringList{"--bind", "hang"}
            << kAsked + QStringList{kBind, "close request", "close session"};
    }
    void aPortalThatNeverAnswersHangsNothing() {
        QFETCH(QStringList, fake);
        QFETCH(QStringList, calls);
        FakePortal portal(fake);
        QVERIFY(portal.isReady());
        desktop::GlobalShortcuts shortcuts(kAppId, quick());
        const auto answer = bind(shortcuts);
        QVERIFY(answer);
        QCOMPARE(int(answer->grab), int(ShortcutGrab::NoAnswer));
        QTRY_COMPARE_WITH_TIMEOUT(portal.calls(), calls, kWaitMs);
        // The timeout is remembered like any other answer, so a second attempt gets NoAnswer at
        // once and does not wait again.
        const auto again = bindAgain(shortcuts);
        QVERIFY(again);
        QCOMPARE(int(again->grab), int(ShortcutGrab::NoAnswer));
        QTest::qWait(100);
        QCOMPARE(portal.calls(), calls);
    }

    // Nobody owns the portal's name here, which must read as Unsupported and not as the NoAnswer
    // of a portal that stays silent. It counts on the fakes of earlier tests having left the bus.
    void noPortalOnTheBus() {
        desktop::GlobalShortcuts shortcuts(kAppId, quick());
        const auto answer = bind(shortcuts);
        QVERIFY(answer);
        QCOMPARE(int(answer->grab), int(ShortcutGrab::Unsupported));
    }
};

// Gives the test a QCoreApplication: an event loop for D-Bus, with no display needed.
QTEST_GUILESS_MAIN(TestGlobalShortcuts)
#include "tst_globalshortcuts.moc"

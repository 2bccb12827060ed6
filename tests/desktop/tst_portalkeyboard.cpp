// SPDX-License-Identifier: MIT
// The paste keys through the RemoteDesktop portal, against a fake portal on a private
// session bus (the test runs under dbus-run-session).

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

#include "desktop/bus/portalkeyboard.h"
#include "desktop/fakeportalprocess.h"

namespace {

// Sends pastes through a PortalKeyboard to a fake portal in a process of its own and compares the
// calls that the fake logged, in order. Most of the tests start a FakePortal with options for
// delays or failures, wait until it is ready, build a keyboard with its token file in a temporary
// folder, and paste. The portal is declared before the keyboard, so it is still there when the
// keyboard is destroyed. Answers arrive through the event loop, so every wait has to keep it
// running. This limit bounds each such wait.
constexpr int kWaitMs = 5000;
// Each entry is a key code and its state, 1 for down and 0 for up: Shift (42) goes down first and
// comes up last, around Insert (110).
const QStringList kPasteKeys{"key 42 1", "key 110 1", "key 110 0", "key 42 0"};
// The lone Shift release that makes GNOME set up the session's keyboard before a chord.
const QString kWarmUp = QStringLiteral("key 42 0");
// What a first paste asks for before any key. The token is empty, so this fits only tests that
// start without a token file.
const QStringList kSession{"CreateSession", "SelectDevices types=1 persist=2 token=", "Start"};

/** Whether the bus has a portal with a keyboard, once it answered. */
std::optional<bool> available() {
    // The callback writes to a local through a reference, so the wait has to happen in here,
    // before the function returns.
    QObject context;
    std::optional<bool> there;
    desktop::PortalKeyboard::checkAvailable(QDBusConnection::sessionBus(), &context,
                                            [&](bool yes) { there = yes; });
    (void)QTest::qWaitFor([&] { return there.has_value(); }, kWaitMs);
    // Empty if no answer came in time. That differs from false, so a silent bus fails the
    // comparison in noPortalOnTheBus() instead of passing for a missing portal.
    return there;
}

/** Runs one paste and waits for its answer. */
std::optional<bool> paste(desktop::PortalKeyboard& keyboard) {
    // Three outcomes: true for sent, false for failed, empty for no answer within kWaitMs. Callers
    // compare with a filled optional, so a lost answer fails the test.
    std::optional<bool> sent;
    keyboard.sendPaste([&](bool ok) { sent = ok; });
    (void)QTest::qWaitFor([&] { return sent.has_value(); }, kWaitMs);
    return sent;
}

}  // namespace

// Qt Test runs the slots in the order they are declared, each _data slot just before its partner.
class TestPortalKeyboard final : public QObject {
    Q_OBJECT
  private slots:
    // When this fails, Qt Test runs none of the tests, which gives one clear failure where there
    // is no bus.
    void initTestCase() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }

    void oneSessionForTheRunAndKeysInOrder_data() {
        QTest::addColumn<QString>("storedToken");
        QTest::newRow("first run") << QString();
        QTest::newRow("consent kept from an earlier run") << QStringLiteral("earlier-token");
    }
    void oneSessionForTheRunAndKeysInOrder() {
        QFETCH(QString, storedToken);
        // Answers that take up to 30 ms each, on threads of their own: events sent at once
        // would take effect in any order.
        FakePortal portal({QStringLiteral("--key-delay"), QStringLiteral("30")});
        QVERIFY(portal.isReady());
        QCOMPARE(available(), std::optional<bool>(true));
        QTemporaryDir folder;
        // The settings folder does not exist in the first row, so reading the token back below
        // also shows that the keyboard creates the folder.
        const QString tokenFile = folder.filePath(QStringLiteral("settings/token"));
        if (!storedToken.isEmpty()) {
            QDir().mkpath(folder.filePath(QStringLiteral("settings")));
            // The file closes, and so is written out, at the end of this block, before the
            // keyboard is built on its path.
            QFile file(tokenFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(storedToken.toUtf8());
        }
        desktop::PortalKeyboard keyboard(QDBusConnection::sessionBus(), tokenFile);
        // Three pastes but one session: the expected list has one CreateSession, one Start and one
        // warm-up, then three chords, 16 entries in all.
        for (int round = 0; round < 3; ++round)
            QCOMPARE(paste(keyboard), std::optional<bool>(true));
        const QStringList expected =
            QStringList{"CreateSession", "SelectDevices types=1 persist=2 token=" + storedToken,
                        "Start", kWarmUp} +
            kPasteKeys + kPasteKeys + kPasteKeys;
        QTRY_COMPARE_WITH_TIMEOUT(portal.calls(), expected, kWaitMs);

        QFile token(tokenFile);
        QVERIFY(token.open(QIODevice::ReadOnly));
        // The token from the portal must replace the stored one: in the second row the file held
        // earlier-token before.
        QCOMPARE(token.readAll(), QByteArray("token-from-portal"));
        // No access for group or others, since the token stands for the user's consent. Mode 0600
        // leaves nothing after the mask, while 0644 would leave two read bits.
        QCOMPARE(token.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                        QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
    }

    void twoPastesAskedAtOnceNeverInterleave() {
        FakePortal portal({QStringLiteral("--key-delay"), QStringLiteral("30")});
        QVERIFY(portal.isReady());
        QTemporaryDir folder;
        desktop::PortalKeyboard keyboard(QDBusConnection::sessionBus(),
                                         folder.filePath(QStringLiteral("token")));
        QCOMPARE(paste(keyboard), std::optional<bool>(true));  // the session is there
        std::vector<bool> answers;
        // Both are asked before the event loop runs again, so the second arrives while the first
        // is still unanswered. Mixed chords would show as a second "key 42 1" before the first
        // "key 42 0".
        keyboard.sendPaste([&](bool ok) { answers.push_back(ok); });
        keyboard.sendPaste([&](bool ok) { answers.push_back(ok); });
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), size_t(2), kWaitMs);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // argument.
        QCOMPARE(answers, (std::vector<bool>{true, true}));
        QCOMPARE(portal.calls(),
                 kSession + QStringList{kWarmUp} + kPasteKeys + kPasteKeys + kPasteKeys);
    }

    // The option's value is a key code and a state, so 110/1 is the press of Insert. A press that
    // failed or was never answered is still released, as the key may be down all the same. Only a
    // failed Shift press stops the chord before Insert.
    void aFailedKeyStillReleasesEverything_data() {
        QTest::addColumn<QStringList>("fake");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("Insert down fails: both releases go")
            << QStringList{"--fail-key", "110/1"}
            << QStringList{"key 42 1", "key 110 1 failed", "key 110 0", "key 42 0"};
        QTest::newRow("Insert down is never answered: both releases go")
            << QStringList{"--hang-key", "110/1"} << kPasteKeys;
        QTest::newRow("Shift down fails: Shift up goes, Insert not at all")
            << QStringList{"--fail-key", "42/1"} << QStringList{"key 42 1 failed", "key 42 0"};
        QTest::newRow("Insert up fails: Shift up goes")
            << QStringList{"--fail-key", "110/0"}
            << QStringList{"key 42 1", "key 110 1", "key 110 0 failed", "key 42 0"};
    }
    void aFailedKeyStillReleasesEverything() {
        QFETCH(QStringList, fake);
        QFETCH(QStringList, keys);
        FakePortal portal(fake);
        QVERIFY(portal.isReady());
        QTemporaryDir folder;
        desktop::PortalTiming timing;
        timing.keyLimitMs = 300;  // the unanswered row waits this long
        desktop::PortalKeyboard keyboard(QDBusConnection::sessionBus(),
                                         folder.filePath(QStringLiteral("token")), timing);
        QCOMPARE(paste(keyboard), std::optional<bool>(false));  // the palette says so
        QCOMPARE(portal.calls(), kSession + QStringList{kWarmUp} + keys);
        // Not given up: the next paste is tried again, and fails the same way.
        QVERIFY(keyboard.isUsable());
        QCOMPARE(paste(keyboard), std::optional<bool>(false));
        // Skips the session calls, the warm-up and the first chord, which is 3 + 1 + 4 = 8 entries
        // in the first row. Only key events may follow: a failed key keeps the session, with no
        // new CreateSession and no second warm-up.
        QCOMPARE(portal.calls().mid(kSession.size() + 1 + keys.size()), keys);
    }

    // The user revokes the session while a chord is under way: the releases still go to the
    // session the presses went to, and the next paste asks for a new session.
    void theSessionEndedMidChord_data() {
        // The warm-up is 42/0, so closing after 42/1 can only happen within the chord. The
        // releases are expected even though they fail, as the keyboard must not drop them once the
        // session is gone.
        QTest::addColumn<QString>("closedAfter");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("after Shift down")
            << QStringLiteral("42/1")
            << QStringList{"key 42 1", "session closed", "key 110 1 failed", "key 110 0 failed",
                           "key 42 0 failed"};
        QTest::newRow("after Insert down") << QStringLiteral("110/1")
                                           << QStringList{"key 42 1", "key 110 1", "session closed",
                                                          "key 110 0 failed", "key 42 0 failed"};
    }
    void theSessionEndedMidChord() {
        QFETCH(QString, closedAfter);
        QFETCH(QStringList, keys);
        FakePortal portal({QStringLiteral("--close-after"), closedAfter});
        QVERIFY(portal.isReady());
        QTemporaryDir folder;
        desktop::PortalKeyboard keyboard(QDBusConnection::sessionBus(),
                                         folder.filePath(QStringLiteral("token")));
        QCOMPARE(paste(keyboard), std::optional<bool>(false));
        QCOMPARE(portal.calls(), kSession + QStringList{kWarmUp} + keys);
        QVERIFY(keyboard.isUsable());
        QCOMPARE(paste(keyboard), std::optional<bool>(true));
        // The first session already saved its token, so the second asks with that one instead of
        // an empty one. A new session also needs its own warm-up.
        const QStringList again{"CreateSession",
                                "SelectDevices types=1 persist=2 token=token-from-portal", "Start",
                                kWarmUp};
        QCOMPARE(portal.calls().mid(kSession.size() + 1 + keys.size()), again + kPasteKeys);
    }

    // The program quits in the middle of a chord: every key pressed is released, each after
    // the event before it was answered, and only then is the session closed.
    void quittingMidChordLeavesNoKeyDown_data() {
        // quitAt is the log line at which the keyboard is destroyed. A hold of 60000 ms is far
        // beyond kWaitMs, so in the first row the quit surely falls while Insert is held. With
        // --slow-key the fake logs the arrival and the answer separately, and no release may stand
        // between the two.
        QTest::addColumn<QStringList>("fake");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<QString>("quitAt");
        QTest::addColumn<QStringList>("keys");
        const QStringList released{"key 110 0", "key 42 0", "close typing session"};
        QTest::newRow("while Insert is held down")
            << QStringList{} << 60000 << QStringLiteral("key 110 1")
            << QStringList{"key 42 1", "key 110 1"} + released;
        QTest::newRow("while Insert down is on its way: its answer first")
            << QStringList{"--slow-key", "110/1"} << desktop::kPasteKeyHoldMs
            << QStringLiteral("key 110 1 arrived")
            << QStringList{"key 42 1", "key 110 1 arrived", "key 110 1"} + released;
        QTest::newRow("while Insert down is never answered: its limit, then the releases")
            << QStringList{"--hang-key", "110/1"} << desktop::kPasteKeyHoldMs
            << QStringLiteral("key 110 1") << QStringList{"key 42 1", "key 110 1"} + released;
    }
    void quittingMidChordLeavesNoKeyDown() {
        QFETCH(QStringList, fake);
        QFETCH(int, holdMs);
        QFETCH(QString, quitAt);
        QFETCH(QStringList, keys);
        FakePortal portal(fake);
        QVERIFY(portal.isReady());
        QTemporaryDir folder;
        desktop::PortalTiming timing;
        timing.keyHoldMs = holdMs;
        // Held by pointer so that it can be destroyed in mid-chord while the portal lives on to
        // log the releases.
        auto keyboard = std::make_unique<desktop::PortalKeyboard>(
            QDBusConnection::sessionBus(), folder.filePath(QStringLiteral("token")), timing);
        bool answered = false;
        keyboard->sendPaste([&](bool) { answered = true; });
        QTRY_VERIFY_WITH_TIMEOUT(portal.calls().contains(quitAt), kWaitMs);
        // Only the first row has the long hold. The other two must quit while the press is still
        // unanswered, so they must not wait here.
        if (holdMs > desktop::kPasteKeyHoldMs) QTest::qWait(100);  // the press's answer is in
        // Stands for the program quitting: the destructor has to see to the owed releases and the
        // closing of the session.
        keyboard.reset();
        QVERIFY(!answered);  // a paste cut off at quit tells no one
        QTRY_COMPARE_WITH_TIMEOUT(portal.calls(), kSession + QStringList{kWarmUp} + keys, kWaitMs);
    }

    // keysNotBeforeMs is a lower bound on the time from Start's answer to the first key. In the
    // second row, 0 asks only that no key comes before that answer.
    void aConsentDialogIsGoneBeforeTheKeys_data() {
        QTest::addColumn<int>("answeredAfterMs");
        QTest::addColumn<int>("keysNotBeforeMs");
        const desktop::PortalTiming timing;
        QTest::newRow("the user answers after 400 ms: the dialog's closing is waited for")
            << 400 << timing.dialogGoneMs;
        QTest::newRow("granted at once, no dialog: no such wait") << 0 << 0;
    }
    void aConsentDialogIsGoneBeforeTheKeys() {
        QFETCH(int, answeredAfterMs);
        QFETCH(int, keysNotBeforeMs);
        FakePortal portal({QStringLiteral("--start-delay"), QString::number(answeredAfterMs)});
        QVERIFY(portal.isReady());
        QTemporaryDir folder;
        desktop::PortalKeyboard keyboard(QDBusConnection::sessionBus(),
                                         folder.filePath(QStringLiteral("token")));
        QCOMPARE(paste(keyboard), std::optional<bool>(true));
        QCOMPARE(portal.calls(), kSession + QStringList{kWarmUp} + kPasteKeys);
        const auto started = portal.timeOf(QStringLiteral("started"));
        // The same text ends the chord as well, so this relies on timeOf() giving the first match.
        // With the last one, the comparison of chord and warmUp below would fail.
        const auto warmUp = portal.timeOf(kWarmUp);
        const auto chord = portal.timeOf(QStringLiteral("key 42 1"));
        // Must stay ahead of the lines below, which dereference all three.
        QVERIFY(started && warmUp && chord);
        QVERIFY2(
            *warmUp - *started >= keysNotBeforeMs,
            qPrintable(
                QStringLiteral("first key %1 ms after Start's answer").arg(*warmUp - *started)));
        QVERIFY(*chord > *warmUp);
    }

    // A refusal is final for this keyboard, unlike a failed key or a closed session, after which
    // isUsable() stays true. The second paste has to fail without asking the user again.
    void aRefusalSendsNothingAndIsNotAskedAgain() {
        FakePortal portal({QStringLiteral("--refuse")});
        QVERIFY(portal.isReady());
        QTemporaryDir folder;
        desktop::PortalKeyboard keyboard(QDBusConnection::sessionBus(),
                                         folder.filePath(QStringLiteral("token")));
        QCOMPARE(paste(keyboard), std::optional<bool>(false));
        QVERIFY(!keyboard.isUsable());
        QCOMPARE(paste(keyboard), std::optional<bool>(false));
        // Leaves time for a stray call to reach the log. Without it the comparison could pass
        // before a late key or a second CreateSession shows up.
        QTest::qWait(100);
        // The session calls appear once although two pastes were asked, and there is no warm-up,
        // as that too is a key event.
        QCOMPARE(portal.calls(), kSession);
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("token"))));
    }

    // Starts no fake, so it relies on those of the earlier tests having left the bus.
    void noPortalOnTheBus() { QCOMPARE(available(), std::optional<bool>(false)); }
};

// A QCoreApplication is enough, as D-Bus needs an event loop but no display.
QTEST_GUILESS_MAIN(TestPortalKeyboard)
#include "tst_portalkeyboard.moc"

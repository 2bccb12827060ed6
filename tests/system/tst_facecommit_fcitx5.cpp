// SPDX-License-Identifier: MIT
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <optional>

#include "desktop/bus/fcitxfacecommit.h"
#include "fcitx5/facecommitprotocol.h"
#include "system/fcitxclient.h"

using namespace Qt::StringLiterals;

namespace {

constexpr quint64 kPassword = 1ull << 3;
constexpr quint64 kSensitive = 1ull << 36;
// The field takes no input method (Qt's frontend says so before it knows the field).
constexpr quint64 kDisabled = 1ull << 40;
// More than the addon's wait for a field to take the focus.
constexpr int kAnswerMs = 4000;

struct Answer {
    bool committed = false;
    QString program;
    QString reason;
    QString error;
};

QString readKey() {
    QFile file(desktop::FcitxFaceCommit::keyPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

QDBusMessage commitCall(const QString& key, const QString& text, const QStringList& programs,
                        const QString& own = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(facecommit::kService), QLatin1String(facecommit::kPath),
        QLatin1String(facecommit::kInterface), QLatin1String(facecommit::kCommit));
    call << key << text << programs << own;
    return call;
}

// Spaced as a person picks, so that the rate limit lets each call through.
void pace() {
    QTest::qWait(150);
}

}  // namespace

/**
 * Our addon in a real fcitx5 on the test's private bus, with fields of its D-Bus frontend (a
 * client of ours standing in for a program's input context): what it commits where, what it
 * refuses and why, and the program's side of it, which must fall back when it is not there.
 */
class TestFaceCommitFcitx5 final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void committedExactly_data();
    void committedExactly();
    void refused_data();
    void refused();
    void tooFast();
    void sensitiveField_data();
    void sensitiveField();
    void fieldOfUnknownKind_data();
    void fieldOfUnknownKind();
    void flagsSaidOneByOneAfterTheFocus();
    void fieldOfNoNamedProgram();
    void focusedFieldJudgedBeforeThePick_data();
    void focusedFieldJudgedBeforeThePick();
    void fieldNotedFromTheAnswer_data();
    void fieldNotedFromTheAnswer();
    void waitsForTheNextField();
    void intoTheFieldLeftFocused();
    void nothingAfterTheWait_data();
    void nothingAfterTheWait();
    void namedProgram_data();
    void namedProgram();
    void keyFileClosedToOthers();
    void programSide();
    void programSideWithoutAddonOrFcitx5();

  private:
    // Calls Commit and waits for the answer, letting the clients' signals in meanwhile.
    Answer call(const QString& text, const QStringList& programs = {},
                std::optional<QString> key = {}, const QString& own = {});
    // Waits a moment for commits that should not come.
    void settle() { QTest::qWait(100); }

    std::unique_ptr<testing::FcitxServer> m_server;
    testing::FcitxClient m_field;
    testing::FcitxClient m_other;
};

void TestFaceCommitFcitx5::initTestCase() {
    m_server = std::make_unique<testing::FcitxServer>();
    m_server->addAddon(QStringLiteral(ADDON_CONF));
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QVERIFY2(m_field.create(&error), qPrintable(error));
    QVERIFY2(m_other.create(&error, QStringLiteral("other-program"), false), qPrintable(error));
}

void TestFaceCommitFcitx5::init() {
    m_other.focusOut();
    QVERIFY(m_field.setCapability(testing::FcitxClient::kFrontendFlags));
    QVERIFY(m_field.focusIn());
    m_field.clearCommits();
    m_other.clearCommits();
    pace();
}

Answer TestFaceCommitFcitx5::call(const QString& text, const QStringList& programs,
                                  std::optional<QString> key, const QString& own) {
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(
        commitCall(key.value_or(readKey()), text, programs, own), kAnswerMs);
    QDBusPendingCallWatcher watcher(pending);
    const QDeadlineTimer deadline(kAnswerMs + 1000);
    while (!watcher.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const QDBusMessage reply = watcher.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 3)
        return {false, {}, {}, reply.errorName() + u": "_s + reply.errorMessage()};
    // The commit signal was sent before the answer; let it be handed out.
    QCoreApplication::processEvents();
    return {reply.arguments().at(0).toBool(),
            reply.arguments().at(1).toString(),
            reply.arguments().at(2).toString(),
            {}};
}

void TestFaceCommitFcitx5::committedExactly_data() {
    QTest::addColumn<QString>("face");
    QTest::newRow("spaces at both ends") << u" (^_^) "_s;
    QTest::newRow("backslashes") << u"\\(^o^)/"_s;
    QTest::newRow("double and single quotes") << u"(\"ﾟдﾟ\") '_'"_s;
    QTest::newRow("beyond code page 932") << u"ʕ•ᴥ•ʔ ᕕ( ᐛ )ᕗ"_s;
    QTest::newRow("full-width and a heart") << u"(ｰ_ｰ#)♡"_s;
    QTest::newRow("an emoji beyond the BMP") << u"(๑˃ᴗ˂)🎉"_s;
    QTest::newRow("exactly 1 KiB") << QString(1024, u'a');
}

void TestFaceCommitFcitx5::committedExactly() {
    QFETCH(QString, face);
    const Answer answer = call(face);
    QVERIFY2(answer.error.isEmpty(), qPrintable(answer.error));
    QCOMPARE(answer.reason, u"committed"_s);
    QVERIFY(answer.committed);
    QCOMPARE(answer.program, u"picoran-test"_s);
    QCOMPARE(m_field.commits(), QStringList{face});
    settle();
    QCOMPARE(m_field.commits().size(), 1);
    QVERIFY(m_other.commits().isEmpty());
}

void TestFaceCommitFcitx5::refused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("reason");
    const QString ours = u"<ours>"_s;
    QTest::newRow("over 1 KiB") << QString(1025, u'a') << ours << "too-long";
    // 342 three-byte characters: 1026 bytes in 342 characters.
    QTest::newRow("over 1 KiB in UTF-8, not in characters")
        << QString(342, u'ゞ') << ours << "too-long";
    QTest::newRow("a newline") << u"(^o^)\n"_s << ours << "control-character";
    QTest::newRow("a tab") << u"(^o^)\t(^o^)"_s << ours << "control-character";
    QTest::newRow("an escape") << u"\x1b[2J"_s << ours << "control-character";
    QTest::newRow("delete") << u"(^o^)\x7f"_s << ours << "control-character";
    QTest::newRow("a C1 control") << u"(^o^)\u0085"_s << ours << "control-character";
    QTest::newRow("empty") << QString() << ours << "empty";
    QTest::newRow("no key") << u"(^o^)"_s << QString() << "not-allowed";
    QTest::newRow("a wrong key") << u"(^o^)"_s << QString(64, u'0') << "not-allowed";
    QTest::newRow("our key and more") << u"(^o^)"_s << u"<ours>0"_s << "not-allowed";
}

void TestFaceCommitFcitx5::refused() {
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, reason);
    key.replace(u"<ours>"_s, readKey());
    const Answer answer = call(text, {}, key);
    QVERIFY2(answer.error.isEmpty(), qPrintable(answer.error));
    QCOMPARE(answer.reason, reason);
    QVERIFY(!answer.committed);
    settle();
    QVERIFY(m_field.commits().isEmpty());
}

void TestFaceCommitFcitx5::tooFast() {
    QVERIFY(call(u"(^o^)"_s).committed);
    const Answer second = call(u"(^_^)"_s);
    QCOMPARE(second.reason, u"too-fast"_s);
    QVERIFY(!second.committed);
    // A person's pace again is let through.
    pace();
    QVERIFY(call(u"(-_-)"_s).committed);
    QCOMPARE(m_field.commits(), (QStringList{u"(^o^)"_s, u"(-_-)"_s}));
}

void TestFaceCommitFcitx5::sensitiveField_data() {
    QTest::addColumn<quint64>("flags");
    QTest::newRow("password") << kPassword;
    QTest::newRow("sensitive") << kSensitive;
}

void TestFaceCommitFcitx5::sensitiveField() {
    QFETCH(quint64, flags);
    QVERIFY(m_field.setCapability(flags));
    const Answer answer = call(u"(^o^)"_s);
    QCOMPARE(answer.reason, u"password-field"_s);
    QVERIFY(!answer.committed);
    QCOMPARE(answer.program, u"picoran-test"_s);
    settle();
    QVERIFY(m_field.commits().isEmpty());
}

void TestFaceCommitFcitx5::fieldOfUnknownKind_data() {
    // How the field comes to say what it is: Qt's frontend asks the field for its hints at
    // its next focus, and before each key it sends.
    QTest::addColumn<bool>("typed");
    QTest::newRow("focused again") << false;
    QTest::newRow("a key typed") << true;
}

void TestFaceCommitFcitx5::fieldOfUnknownKind() {
    QFETCH(bool, typed);
    // As Qt's frontend does with a field made by its first focus: focus first, then its own
    // flags, and the field's hints (a password field's) only later.
    QVERIFY(m_field.focusOut());
    testing::FcitxClient fresh;
    QString error;
    QVERIFY2(fresh.create(&error, u"fresh-field"_s, true, false), qPrintable(error));
    Answer answer = call(u"(^o^)"_s);
    QCOMPARE(answer.reason, u"field-kind-unknown"_s);
    QCOMPARE(answer.program, u"fresh-field"_s);
    QVERIFY(fresh.setCapability(testing::FcitxClient::kFrontendFlags));
    pace();
    QCOMPARE(call(u"(^o^)"_s).reason, u"field-kind-unknown"_s);
    if (typed) {
        QVERIFY(fresh.type(u"a"_s));
    } else {
        QVERIFY(fresh.focusOut());
        QVERIFY(fresh.focusIn());
    }
    fresh.clearCommits();
    pace();
    answer = call(u"(^o^)"_s);
    QVERIFY2(answer.committed, qPrintable(answer.reason));
    QTRY_COMPARE(fresh.commits(), QStringList{u"(^o^)"_s});
    QVERIFY(fresh.focusOut());
}

void TestFaceCommitFcitx5::flagsSaidOneByOneAfterTheFocus() {
    // A field coming back while a call waits, its frontend sending each changed flag on its
    // own: first the input method enabled, then the password flag. The face waits for both.
    QVERIFY(m_field.focusOut());
    testing::FcitxClient field;
    QString error;
    QVERIFY2(field.create(&error, u"login-field"_s, false), qPrintable(error));
    const quint64 frontend = testing::FcitxClient::kFrontendFlags;
    QVERIFY(field.setCapability(frontend | kDisabled));
    QDBusPendingCall pending =
        QDBusConnection::sessionBus().asyncCall(commitCall(readKey(), u"(^o^)"_s, {}), kAnswerMs);
    QTest::qWait(100);
    QVERIFY(field.focusInSaying({frontend, frontend | kPassword}));
    QDBusPendingCallWatcher watcher(pending);
    QTRY_VERIFY_WITH_TIMEOUT(watcher.isFinished(), kAnswerMs);
    const QDBusMessage reply = watcher.reply();
    QCOMPARE(reply.arguments().value(2).toString(), u"password-field"_s);
    QCOMPARE(reply.arguments().value(0).toBool(), false);
    settle();
    QVERIFY(field.commits().isEmpty());
    QVERIFY(field.focusOut());
}

void TestFaceCommitFcitx5::fieldOfNoNamedProgram() {
    // As the compositor's input method's fields come: no program, so possibly one of ours.
    QVERIFY(m_field.focusOut());
    testing::FcitxClient unnamed;
    QString error;
    QVERIFY2(unnamed.create(&error, QString()), qPrintable(error));
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(
        commitCall(readKey(), u"(^o^)"_s, {}, u"tst-own"_s), kAnswerMs));
    // Refused at once, not waited on: a field focused right behind the call, on the same
    // connection, takes nothing.
    QVERIFY(unnamed.focusOut());
    QVERIFY(m_field.focusIn());
    QTRY_VERIFY_WITH_TIMEOUT(watcher.isFinished(), kAnswerMs);
    const QDBusMessage reply = watcher.reply();
    QCOMPARE(reply.arguments().size(), 3);
    QCOMPARE(reply.arguments().at(0).toBool(), false);
    QCOMPARE(reply.arguments().at(2).toString(), u"program-unknown"_s);
    settle();
    QVERIFY(unnamed.commits().isEmpty());
    QVERIFY(m_field.commits().isEmpty());
}

void TestFaceCommitFcitx5::focusedFieldJudgedBeforeThePick_data() {
    QTest::addColumn<QString>("focused");  // "": none
    QTest::addColumn<quint64>("flags");
    QTest::addColumn<bool>("rightKey");
    QTest::addColumn<bool>("takes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a field") << u"picoran-test"_s << quint64(0) << true << true << "committed";
    QTest::newRow("a password field")
        << u"picoran-test"_s << kPassword << true << false << "password-field";
    QTest::newRow("no field") << QString() << quint64(0) << true << false << "no-focus";
    QTest::newRow("the caller's own")
        << u"tst-own"_s << quint64(0) << true << false << "own-window";
    QTest::newRow("a wrong key") << u"picoran-test"_s << quint64(0) << false << false
                                 << "not-allowed";
}

void TestFaceCommitFcitx5::focusedFieldJudgedBeforeThePick() {
    QFETCH(QString, focused);
    QFETCH(quint64, flags);
    QFETCH(bool, rightKey);
    QFETCH(bool, takes);
    QFETCH(QString, reason);
    testing::FcitxClient other;
    if (focused != u"picoran-test"_s) {
        QVERIFY(m_field.focusOut());
        QString error;
        if (!focused.isEmpty()) QVERIFY2(other.create(&error, focused), qPrintable(error));
    } else if (flags != 0) {
        QVERIFY(m_field.setCapability(flags));
    }
    QDBusMessage question = QDBusMessage::createMethodCall(
        QLatin1String(facecommit::kService), QLatin1String(facecommit::kPath),
        QLatin1String(facecommit::kInterface), QLatin1String(facecommit::kFocused));
    question << (rightKey ? readKey() : QString(64, u'0')) << u"tst-own"_s;
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(question, QDBus::Block, kAnswerMs);
    QCOMPARE(reply.arguments().size(), 3);
    QCOMPARE(reply.arguments().at(0).toBool(), takes);
    QCOMPARE(reply.arguments().at(2).toString(), reason);
    // Only asked: nothing is committed.
    settle();
    QVERIFY(m_field.commits().isEmpty());
    if (!focused.isEmpty() && focused != u"picoran-test"_s) QVERIFY(other.focusOut());
    QVERIFY(other.commits().isEmpty());
}

void TestFaceCommitFcitx5::fieldNotedFromTheAnswer_data() {
    QTest::addColumn<bool>("takes");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("noted");
    QTest::newRow("takes") << true << "committed" << int(desktop::FieldNoted::Takes);
    QTest::newRow("known at its next focus")
        << false << "field-kind-unknown" << int(desktop::FieldNoted::MayTake);
    QTest::newRow("a password field")
        << false << "password-field" << int(desktop::FieldNoted::Refuses);
    QTest::newRow("no field") << false << "no-focus" << int(desktop::FieldNoted::Refuses);
    // The last picker's field, not yet let go: the user's field is tried all the same.
    QTest::newRow("our own window") << false << "own-window" << int(desktop::FieldNoted::NotAsked);
}

void TestFaceCommitFcitx5::fieldNotedFromTheAnswer() {
    QFETCH(bool, takes);
    QFETCH(QString, reason);
    QFETCH(int, noted);
    QCOMPARE(int(desktop::FcitxFaceCommit::noted(takes, reason)), noted);
}

void TestFaceCommitFcitx5::waitsForTheNextField() {
    // As after a pick: no field has the focus until the window system hands it back.
    QVERIFY(m_field.focusOut());
    QDBusPendingCall pending =
        QDBusConnection::sessionBus().asyncCall(commitCall(readKey(), u" (^o^) "_s, {}), kAnswerMs);
    QTest::qWait(200);
    QVERIFY(m_other.commits().isEmpty());
    QVERIFY(m_other.focusIn());
    QDBusPendingCallWatcher watcher(pending);
    QTRY_VERIFY_WITH_TIMEOUT(watcher.isFinished(), kAnswerMs);
    const QDBusMessage reply = watcher.reply();
    QCOMPARE(reply.arguments().value(0).toBool(), true);
    QCOMPARE(reply.arguments().value(1).toString(), u"other-program"_s);
    QTRY_COMPARE(m_other.commits(), QStringList{u" (^o^) "_s});
    // Nothing more, whichever field comes next.
    QVERIFY(m_other.focusOut());
    QVERIFY(m_field.focusIn());
    settle();
    QVERIFY(m_field.commits().isEmpty());
    QCOMPARE(m_other.commits().size(), 1);
}

void TestFaceCommitFcitx5::intoTheFieldLeftFocused() {
    // The program got the focus back before it had let it go, and said nothing new: once our
    // window's field lets go, the field still focused takes the face.
    testing::FcitxClient ours;
    QString error;
    QVERIFY2(ours.create(&error, u"tst-own"_s), qPrintable(error));
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(
        commitCall(readKey(), u"(^o^)"_s, {}, u"tst-own"_s), kAnswerMs);
    QTest::qWait(100);
    QVERIFY(m_field.commits().isEmpty());
    QVERIFY(ours.focusOut());
    QDBusPendingCallWatcher watcher(pending);
    QTRY_VERIFY_WITH_TIMEOUT(watcher.isFinished(), kAnswerMs);
    QCOMPARE(watcher.reply().arguments().value(0).toBool(), true);
    QTRY_COMPARE(m_field.commits(), QStringList{u"(^o^)"_s});
    QVERIFY(ours.commits().isEmpty());
}

void TestFaceCommitFcitx5::nothingAfterTheWait_data() {
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no field") << QString() << "no-focus";
    // The picker's own field keeps the focus: ours never take a face.
    QTest::newRow("our own window") << u"picoran"_s << "own-window";
    QTest::newRow("the caller's own window") << u"tst-own"_s << "own-window";
}

void TestFaceCommitFcitx5::nothingAfterTheWait() {
    QFETCH(QString, focused);
    QFETCH(QString, reason);
    QVERIFY(m_field.focusOut());
    testing::FcitxClient ours;
    QString error;
    if (!focused.isEmpty()) QVERIFY2(ours.create(&error, focused), qPrintable(error));
    QElapsedTimer waited;
    waited.start();
    const Answer answer = call(u"(^o^)"_s, {}, {}, u"tst-own"_s);
    QVERIFY2(answer.error.isEmpty(), qPrintable(answer.error));
    QCOMPARE(answer.reason, reason);
    QVERIFY(!answer.committed);
    QVERIFY2(waited.elapsed() >= 1400, "answered before the wait was over");
    if (!focused.isEmpty()) QVERIFY(ours.focusOut());
    QVERIFY(m_field.focusIn());
    settle();
    QVERIFY(ours.commits().isEmpty());
    QVERIFY(m_field.commits().isEmpty());
}

void TestFaceCommitFcitx5::namedProgram_data() {
    QTest::addColumn<QStringList>("programs");
    QTest::addColumn<bool>("committed");
    QTest::newRow("named") << QStringList{u"xterm"_s, u"picoran-test"_s} << true;
    QTest::newRow("named in another case") << QStringList{u"Picoran-Test"_s} << true;
    QTest::newRow("another program named") << QStringList{u"mousepad"_s} << false;
}

void TestFaceCommitFcitx5::namedProgram() {
    QFETCH(QStringList, programs);
    QFETCH(bool, committed);
    const Answer answer = call(u"(^o^)"_s, programs);
    QVERIFY2(answer.error.isEmpty(), qPrintable(answer.error));
    QCOMPARE(answer.committed, committed);
    QCOMPARE(answer.reason, committed ? u"committed"_s : u"other-program"_s);
    // Either way the answer names the program that had the focus.
    QCOMPARE(answer.program, u"picoran-test"_s);
    QCOMPARE(m_field.commits().size(), committed ? 1 : 0);
}

void TestFaceCommitFcitx5::keyFileClosedToOthers() {
    const QFileInfo key(desktop::FcitxFaceCommit::keyPath());
    QCOMPARE(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(readKey().size(), 64);
}

void TestFaceCommitFcitx5::programSide() {
    desktop::FcitxFaceCommit commit;
    commit.probe();
    QTRY_VERIFY_WITH_TIMEOUT(commit.isAvailable(), kAnswerMs);
    std::optional<desktop::CommitAnswer> answer;
    commit.commit(u"(^_-)-☆"_s, {}, [&](const desktop::CommitAnswer& a) { answer = a; });
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), kAnswerMs);
    QVERIFY(answer->committed);
    QCOMPARE(answer->program, u"picoran-test"_s);
    QTRY_COMPARE(m_field.commits(), QStringList{u"(^_-)-☆"_s});
}

void TestFaceCommitFcitx5::programSideWithoutAddonOrFcitx5() {
    // Last: fcitx5 starts again without the addon, then not at all.
    const QString keyPath = desktop::FcitxFaceCommit::keyPath();
    m_server->stop();
    QVERIFY2(!QFile::exists(keyPath), "the addon left its key behind");
    for (const bool running : {true, false}) {
        auto server = std::make_unique<testing::FcitxServer>();
        QString error;
        if (running) QVERIFY2(server->start(&error), qPrintable(error));
        desktop::FcitxFaceCommit commit;
        commit.probe();
        QTest::qWait(200);
        QVERIFY(!commit.isAvailable());
        std::optional<desktop::CommitAnswer> answer;
        commit.commit(u"(^o^)"_s, {}, [&](const desktop::CommitAnswer& a) { answer = a; });
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), kAnswerMs);
        QVERIFY(!answer->committed);
        QCOMPARE(answer->reason, u"no-addon"_s);
        // Nothing started fcitx5 on the bus.
        if (!running)
            QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
                QLatin1String(facecommit::kService)));
    }
    // A session without a runtime folder (su, a bare startx) has no addon; each pick asks all
    // the same, and must neither fail nor print a warning of its own.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", runtime); });
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    desktop::FcitxFaceCommit commit;
    commit.probe();
    commit.noteField();
    QCOMPARE(commit.fieldNoted(), desktop::FieldNoted::NotAsked);
    std::optional<desktop::CommitAnswer> answer;
    commit.commit(u"(^o^)"_s, {}, [&](const desktop::CommitAnswer& a) { answer = a; });
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), kAnswerMs);
    QCOMPARE(answer->reason, u"no-addon"_s);
}

QTEST_GUILESS_MAIN(TestFaceCommitFcitx5)
#include "tst_facecommit_fcitx5.moc"

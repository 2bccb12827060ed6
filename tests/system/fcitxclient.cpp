// SPDX-License-Identifier: MIT
#include "system/fcitxclient.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

#include "fcitx5/facecommitprotocol.h"

namespace testing {

namespace {

// Runs an fcitx5 process for the tests and plays a program that types into it, both over the
// session bus. FcitxServer::start() writes the configuration, launches the process and waits for
// its bus name; only then can FcitxClient::create() get an input context. The object path from
// that reply addresses the client's later calls, and committed text comes back as a signal that
// onCommit() collects. A call counts as failed when its answer is not a ReplyMessage.
const QString kService = QStringLiteral("org.fcitx.Fcitx5");
const QString kInputContext = QStringLiteral("org.fcitx.Fcitx.InputContext1");
constexpr quint32 kGrave = 0x60;
constexpr quint32 kEscape = 0xff1b;
// Bit 6 (64) is Mod4 in the X11 modifier state, where Super usually sits.
constexpr quint32 kSuper = 1u << 6;
// Applies to the launch, and then once more to the bus name and the addon's key together.
constexpr int kStartMs = 20000;

QDBusConnection bus() {
    return QDBusConnection::sessionBus();
}

// One (ss) of CreateInputContext's a(ss): what the client says about itself.
struct Hint {
    QString key, value;
};

// Must write the fields in the order in which operator>> reads them; two strings in one structure
// give the D-Bus signature (ss).
QDBusArgument& operator<<(QDBusArgument& arg, const Hint& hint) {
    arg.beginStructure();
    arg << hint.key << hint.value;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, Hint& hint) {
    arg.beginStructure();
    arg >> hint.key >> hint.value;
    arg.endStructure();
    return arg;
}

}  // namespace
}  // namespace testing

// The macro specializes a Qt template, so it stands outside the namespace, and it comes before the
// code that puts a Hint into a QVariant.
Q_DECLARE_METATYPE(testing::Hint)

namespace testing {

FcitxServer::FcitxServer() = default;

FcitxServer::~FcitxServer() {
    // Ends the process before the members go, so fcitx5 no longer uses the temporary home when
    // that is deleted. This also covers a start() that failed after the launch.
    stop();
}

QString FcitxServer::runtimeDir() const {
    return m_runtimeDir.isEmpty() ? m_home.filePath(QStringLiteral("runtime")) : m_runtimeDir;
}

void FcitxServer::stop() {
    // A second stop(), or one without a start(), does nothing.
    if (m_process.state() != QProcess::NotRunning) {
        // Asked to leave, it ends quietly; a signal makes it print a crash report.
        bus().call(QDBusMessage::createMethodCall(kService, QStringLiteral("/controller"),
                                                  QStringLiteral("org.fcitx.Fcitx.Controller1"),
                                                  QStringLiteral("Exit")));
        // Each step gets five seconds before a harsher one follows. waitForFinished() also returns
        // false for a process that has already ended, so terminate() or kill() may be called after
        // a quiet exit; they then have no process to signal.
        if (!m_process.waitForFinished(5000)) m_process.terminate();
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString FcitxServer::dataHome() const {
    return m_home.filePath(QStringLiteral("share"));
}

bool FcitxServer::hasFocusedContext(const QString& program) const {
    const QDBusMessage reply = bus().call(QDBusMessage::createMethodCall(
        kService, QStringLiteral("/controller"), QStringLiteral("org.fcitx.Fcitx.Controller1"),
        QStringLiteral("DebugInfo")));
    // An error counts as no focus, so a caller that polls simply asks again.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    // One line per input context: "IC [uuid] program:NAME frontend:dbus focus:1".
    const QString wanted = QStringLiteral("program:") + program + QLatin1Char(' ');
    // The space after the name makes it match as a whole: "picoran" does not match a line with
    // "program:picoran-test ". Name and focus must be on the same line, or another program's focus
    // would count.
    for (const QString& line : reply.arguments().first().toString().split(QLatin1Char('\n')))
        if (line.contains(wanted) && line.trimmed().endsWith(QLatin1String("focus:1"))) return true;
    return false;
}

bool FcitxServer::start(QString* error) {
    const QString config = m_home.filePath(QStringLiteral("config"));
    // Spelling hints would add candidates of their own after the typed key.
    QDir().mkpath(config + QStringLiteral("/fcitx5/conf"));
    QFile quickphrase(config + QStringLiteral("/fcitx5/conf/quickphrase.conf"));
    if (!quickphrase.open(QIODevice::WriteOnly) || quickphrase.write("Spell=False\n") < 0) {
        *error = QStringLiteral("cannot write the quick phrase's configuration");
        return false;
    }
    // QFile buffers what is written; closing puts it on disk before fcitx5 starts and reads it.
    quickphrase.close();
    QDir().mkpath(dataHome());
    QString enabled = QStringLiteral("--enable=dbus,dbusfrontend,quickphrase,keyboard");
    if (!m_addonConf.isEmpty()) {
        const QString addons = dataHome() + QStringLiteral("/fcitx5/addon");
        QDir().mkpath(addons);
        // QFile::copy() refuses to overwrite, so a description left by an earlier start() has to
        // go first.
        QFile::remove(addons + QStringLiteral("/picoran.conf"));
        if (!QFile::copy(m_addonConf, addons + QStringLiteral("/picoran.conf"))) {
            *error = QStringLiteral("cannot copy the addon's description ") + m_addonConf;
            return false;
        }
        // The process starts with --disable=all, so the addon has to be named here to be loaded.
        enabled += QStringLiteral(",picoran");
    }
    // The runtime folder as a session has it: ours alone.
    QDir().mkpath(runtimeDir());
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set in the test process itself, so that code running in it looks for the addon's key in the
    // folder fcitx5 is given below.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir()));

    // Starts from the test's own environment, so fcitx5 inherits the address of the same session
    // bus; the folders are then redirected one by one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    // Headless: only the bus frontend, never a display of the machine's.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_process.setProcessEnvironment(env);
    // The log on standard error appears among the test's output, while standard output is
    // discarded.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(QStringLiteral("fcitx5"),
                    {QStringLiteral("--disable=all"), enabled,
                     qEnvironmentVariable("PICORAN_FCITX5_VERBOSE",
                                          QStringLiteral("--verbose=*=2,picoran=5"))});
    if (!m_process.waitForStarted(kStartMs)) {
        *error = QStringLiteral("fcitx5 does not start: ") + m_process.errorString();
        return false;
    }
    const QDeadlineTimer deadline(kStartMs);
    // Asks every 10 ms, and gives up early if the process has died rather than waiting out the
    // deadline.
    while (!bus().interface()->isServiceRegistered(kService)) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) {
            *error = QStringLiteral("fcitx5 did not come onto the bus");
            return false;
        }
        QThread::msleep(10);
    }
    if (m_addonConf.isEmpty()) return true;
    const QString key = runtimeDir() + QLatin1Char('/') + QLatin1String(facecommit::kKeyFile);
    // Uses what is left of the same deadline: if the bus name took 3 seconds, 17 remain for the
    // key.
    if (!QTest::qWaitFor([&] { return QFile::exists(key); }, int(deadline.remainingTime()))) {
        *error = QStringLiteral("the addon wrote no key in ") + runtimeDir();
        return false;
    }
    return true;
}

bool FcitxClient::create(QString* error, const QString& program, bool focused, bool described) {
    // Both the structure and its list must be registered before the call below, or QtDBus cannot
    // marshal the argument.
    qDBusRegisterMetaType<Hint>();
    qDBusRegisterMetaType<QList<Hint>>();
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, QStringLiteral("/org/freedesktop/portal/inputmethod"),
        QStringLiteral("org.fcitx.Fcitx.InputMethod1"), QStringLiteral("CreateInputContext"));
    // The outer braces make the list and the inner ones its single hint.
    const QList<Hint> args = {{QStringLiteral("program"), program}};
    call << QVariant::fromValue(args);
    const QDBusMessage reply = bus().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        *error = QStringLiteral("CreateInputContext: ") + reply.errorMessage();
        return false;
    }
    m_path = reply.arguments().first().value<QDBusObjectPath>().path();
    // Connected before the focus and the first key, so no commit can slip by unheard. The signal
    // is matched by the context's path, so other clients' commits do not arrive here.
    if (!bus().connect(kService, m_path, kInputContext, QStringLiteral("CommitString"), this,
                       SLOT(onCommit(QString)))) {
        *error = QStringLiteral("cannot listen for the committed strings");
        return false;
    }
    // Waits for the answer before FocusIn goes out, so the flags are in place when the focus
    // arrives.
    if (described && !setCapability(kFrontendFlags)) {
        *error = QStringLiteral("SetCapability has no answer");
        return false;
    }
    if (focused && !focusIn()) {
        *error = QStringLiteral("FocusIn has no answer");
        return false;
    }
    return true;
}

bool FcitxClient::focusIn() {
    return bus()
               .call(QDBusMessage::createMethodCall(kService, m_path, kInputContext,
                                                    QStringLiteral("FocusIn")))
               .type() == QDBusMessage::ReplyMessage;
}

bool FcitxClient::focusOut() {
    return bus()
               .call(QDBusMessage::createMethodCall(kService, m_path, kInputContext,
                                                    QStringLiteral("FocusOut")))
               .type() == QDBusMessage::ReplyMessage;
}

bool FcitxClient::setCapability(quint64 flags) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, m_path, kInputContext,
                                                       QStringLiteral("SetCapability"));
    call << flags;
    return bus().call(call).type() == QDBusMessage::ReplyMessage;
}

bool FcitxClient::focusInSaying(const QList<quint64>& flags) {
    // Nothing is awaited between the messages. D-Bus keeps the order of one connection, so with
    // two flags fcitx5 receives FocusIn, the first flag, then the second.
    QList<QDBusPendingCall> sent{bus().asyncCall(QDBusMessage::createMethodCall(
        kService, m_path, kInputContext, QStringLiteral("FocusIn")))};
    for (quint64 each : flags) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, m_path, kInputContext,
                                                           QStringLiteral("SetCapability"));
        call << each;
        sent << bus().asyncCall(call);
    }
    // The waiting starts once the whole batch is sent; the first error ends it without waiting for
    // the rest.
    for (QDBusPendingCall& call : sent) {
        call.waitForFinished();
        if (call.isError()) return false;
    }
    return true;
}

bool FcitxClient::key(quint32 keysym, quint32 state) {
    // Shared by all clients of the process, so the event times keep rising: the first press is 1,
    // its release 2.
    static quint32 time = 0;
    for (bool release : {false, true}) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, m_path, kInputContext,
                                                           QStringLiteral("ProcessKeyEvent"));
        // The arguments are keysym, key code, modifier state, release flag and time; the key code
        // is left at 0, so the keysym alone names the key.
        call << keysym << quint32(0) << state << release << ++time;
        // Any reply will do; whether the input method took the key is not looked at.
        if (bus().call(call).type() != QDBusMessage::ReplyMessage) return false;
    }
    return true;
}

bool FcitxClient::trigger() {
    // Super appears only as a state bit of the grave key; no press of Super itself is sent.
    return key(kGrave, kSuper);
}

bool FcitxClient::type(const QString& letters) {
    // For printable ASCII the character code is also the keysym: "a" is 0x61 in both. The first
    // unanswered key ends the typing.
    for (QChar c : letters)
        if (!key(c.unicode(), 0)) return false;
    return true;
}

bool FcitxClient::escape() {
    return key(kEscape, 0);
}

void FcitxClient::onCommit(const QString& text) {
    // QtDBus delivers the signal through the event loop, so a test has to let events run before it
    // reads commits().
    m_commits << text;
}

}  // namespace testing

// SPDX-License-Identifier: MIT
// A stand-in for the desktop's portals on a private D-Bus session bus, for the tests of the
// portal keyboard and of the picker's shortcut. It answers the calls the program makes and
// prints one line for each on standard output.
//
// RemoteDesktop:
//   CreateSession | SelectDevices types=T persist=P token=TOKEN | Start
//   started at=MS                   when Start's answer goes out
//   key CODE STATE [failed] at=MS   when a key event takes effect, just before its answer
//   overlap                         a key event came before the one before it was answered
//   key CODE STATE arrived          the slow key event (below) came
//   close typing session            the program closed its session
// MS is the monotonic clock in milliseconds, the same for every process of the machine.
// Like the real portal it answers each key event on a thread of its own after a random
// delay, so events sent without waiting for their answers take effect in any order.
// Options: --refuse (the user says no at Start), --start-delay MS (a consent dialog the user
// answers after MS), --key-delay MS (the longest random delay, 20 by default),
// --fail-key CODE/STATE (that event fails), --hang-key CODE/STATE (that event is never
// answered), --slow-key CODE/STATE (that event takes effect 500 ms after it came),
// --close-after CODE/STATE (the desktop ends the session right after that event,
// printing "session closed"; later events on it fail; later sessions are left alone).
//
// GlobalShortcuts, and the host registry beside it:
//   Register APP_ID [refused] | ListShortcuts
//   shortcuts CreateSession token=TOKEN with=IDS  the session's token, the shortcuts given
//   BindShortcuts ID "DESCRIPTION" TRIGGER     one line for each shortcut asked for
//   close session | close request              the program closed one
// Like the real portal, it ties a connection to an application at its first portal call and
// refuses a later Register on that connection ("refused"). It binds what it is asked, with
// the preferred trigger as the trigger's description. A line "activate ID" on standard input
// emits Activated for the last session, with the activation token "token-from-fake".
// Options: --register-delay MS (the portal takes its name only after MS, as a portal the bus
// has to start does), --no-shortcuts, --no-registry (without that interface), --listed (an earlier
// run bound "pick", described "Meta+K"), --session refuse|hang|binds (the session is refused with
// "could not" (2); its call never answered; the shortcuts given with it are bound, as Plasma 5.27
// does), --bind refuse|fail|broken|drop|hang (the user says no, the bound shortcuts listed all the
// same; the desktop answers "could not" (2) and lists them, as GNOME 48 does after its dialog's
// Add; 2 with nothing listed; "pick" is left out of the answer; the dialog is never answered).
//
// Settings: ReadAll, as Qt calls it at start on some desktops: answered with nothing, and
// not printed (the tests' lists of calls stay the same whichever Qt runs them).
//
// It prints "ready" once it owns the portal's name.
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "desktop/bus/portalshortcut.h"

namespace {

std::mutex g_out;

void say(const QString& line) {
    const std::lock_guard lock(g_out);
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

qint64 monotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Options {
    bool refuse = false;
    int startDelayMs = 10;
    int keyDelayMs = 20;
    QString failKey;
    QString hangKey;
    QString slowKey;
    QString closeAfter;
    bool shortcuts = true;
    bool registry = true;
    bool listed = false;
    QString session;
    QString bind;
    int registerDelayMs = 0;
};

// The connections that made a portal call, each then tied to an application.
QSet<QString> g_tied;

void tie(const QDBusMessage& call) {
    g_tied.insert(call.service());
}

QString escapedSender(const QDBusMessage& call) {
    QString sender = call.service().mid(1);
    return sender.replace(QLatin1Char('.'), QLatin1Char('_'));
}

QString requestPath(const QDBusMessage& call, const QVariantMap& options) {
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
        .arg(escapedSender(call), options.value(QStringLiteral("handle_token")).toString());
}

QString sessionPath(const QDBusMessage& call, const QVariantMap& options) {
    return QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
        .arg(escapedSender(call), options.value(QStringLiteral("session_handle_token")).toString());
}

// The answer comes as a Response signal on the request object, after the call returns;
// before runs right before it goes out.
QDBusObjectPath respond(QObject* context, const QString& path, uint code,
                        const QVariantMap& results, int delayMs = 10,
                        std::function<void()> before = {}) {
    QTimer::singleShot(delayMs, context, [path, code, results, before] {
        if (before) before();
        QDBusMessage signal = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << code << results;
        QDBusConnection::sessionBus().send(signal);
    });
    return QDBusObjectPath(path);
}

/** A session or request object the program may close; it says so. */
class Closable final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")
  public:
    explicit Closable(QString said, QObject* parent) : QObject(parent), m_said(std::move(said)) {}
  public slots:
    void Close() { say(m_said); }

  private:
    QString m_said;
};

/** The same, as a request object (another interface name). */
class ClosableRequest final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
  public:
    using QObject::QObject;
  public slots:
    void Close() { say(QStringLiteral("close request")); }
};

}  // namespace

class FakeGlobalShortcuts final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
  public:
    FakeGlobalShortcuts(QObject* parent, const Options& options)
        : QDBusAbstractAdaptor(parent), m_options(options) {}
    uint version() const { return 1; }

    void activate(const QString& id) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(m_session)) << id << qulonglong(1234)
               << QVariantMap{
                      {QStringLiteral("activation_token"), QStringLiteral("token-from-fake")}};
        QDBusConnection::sessionBus().send(signal);
    }

  public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& call) {
        tie(call);
        const auto offered =
            qdbus_cast<desktop::PortalShortcuts>(options.value(QStringLiteral("shortcuts")));
        QStringList ids;
        for (const desktop::PortalShortcut& shortcut : offered) ids << shortcut.id;
        say(QStringLiteral("shortcuts CreateSession token=%1 with=%2")
                .arg(options.value(QStringLiteral("session_handle_token")).toString(),
                     ids.join(QLatin1Char(','))));
        if (m_options.session == QLatin1String("binds")) {
            for (const desktop::PortalShortcut& shortcut : offered)
                m_listed.append(
                    {shortcut.id,
                     {{QStringLiteral("description"),
                       shortcut.properties.value(QStringLiteral("description"))},
                      {QStringLiteral("trigger_description"),
                       shortcut.properties.value(QStringLiteral("preferred_trigger"))}}});
        }
        if (m_options.session == QLatin1String("hang")) {
            call.setDelayedReply(true);  // never answered
            return {};
        }
        const QString session = sessionPath(call, options);
        if (m_options.session == QLatin1String("refuse"))
            return respond(this, requestPath(call, options), 2, {});
        m_session = session;
        QDBusConnection::sessionBus().registerObject(
            session, new Closable(QStringLiteral("close session"), this),
            QDBusConnection::ExportAllSlots);
        return respond(this, requestPath(call, options), 0,
                       {{QStringLiteral("session_handle"), session}});
    }
    QDBusObjectPath ListShortcuts(const QDBusObjectPath&, const QVariantMap& options,
                                  const QDBusMessage& call) {
        tie(call);
        say(QStringLiteral("ListShortcuts"));
        desktop::PortalShortcuts shortcuts = m_listed;
        if (m_options.listed)
            shortcuts.append({QStringLiteral("pick"),
                              {{QStringLiteral("description"), QStringLiteral("顔文字を選ぶ")},
                               {QStringLiteral("trigger_description"), QStringLiteral("Meta+K")}}});
        return respond(this, requestPath(call, options), 0,
                       {{QStringLiteral("shortcuts"), QVariant::fromValue(shortcuts)}});
    }
    QDBusObjectPath BindShortcuts(const QDBusObjectPath&, const desktop::PortalShortcuts& asked,
                                  const QString&, const QVariantMap& options,
                                  const QDBusMessage& call) {
        tie(call);
        desktop::PortalShortcuts bound;
        for (const desktop::PortalShortcut& shortcut : asked) {
            const QString description =
                shortcut.properties.value(QStringLiteral("description")).toString();
            const QString trigger =
                shortcut.properties.value(QStringLiteral("preferred_trigger")).toString();
            say(QStringLiteral("BindShortcuts %1 \"%2\" %3")
                    .arg(shortcut.id, description, trigger));
            if (m_options.bind != QLatin1String("drop") || shortcut.id != QLatin1String("pick"))
                bound.append({shortcut.id,
                              {{QStringLiteral("description"), description},
                               {QStringLiteral("trigger_description"), trigger}}});
        }
        const QString path = requestPath(call, options);
        if (m_options.bind == QLatin1String("hang")) {
            QDBusConnection::sessionBus().registerObject(path, new ClosableRequest(this),
                                                         QDBusConnection::ExportAllSlots);
            return QDBusObjectPath(path);
        }
        if (m_options.bind == QLatin1String("broken")) return respond(this, path, 2, {});
        const uint code = m_options.bind == QLatin1String("refuse") ? 1
                          : m_options.bind == QLatin1String("fail") ? 2
                                                                    : 0;
        return respond(this, path, code,
                       {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
    }

  private:
    const Options& m_options;
    QString m_session;
    desktop::PortalShortcuts m_listed;
};

class FakeRegistry final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.host.portal.Registry")
  public:
    explicit FakeRegistry(QObject* parent) : QDBusAbstractAdaptor(parent) {}
  public slots:
    void Register(const QString& appId, const QVariantMap&, const QDBusMessage& call) {
        if (g_tied.contains(call.service())) {
            say(QStringLiteral("Register %1 refused").arg(appId));
            QDBusConnection::sessionBus().send(call.createErrorReply(
                QStringLiteral("org.freedesktop.portal.Error.Failed"),
                QStringLiteral("Connection already associated with an application ID")));
            return;
        }
        tie(call);
        say(QStringLiteral("Register %1").arg(appId));
    }
};

class FakeSettings final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
  public:
    explicit FakeSettings(QObject* parent) : QDBusAbstractAdaptor(parent) {}
  public slots:
    QVariantMap ReadAll(const QStringList&, const QDBusMessage& call) {
        tie(call);
        return {};
    }
};

class FakeRemoteDesktop final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.RemoteDesktop")
    Q_PROPERTY(uint AvailableDeviceTypes READ availableDeviceTypes)
    Q_PROPERTY(uint version READ version)
  public:
    explicit FakeRemoteDesktop(const Options& options) : m_options(options) {}
    uint availableDeviceTypes() const { return 7; }
    uint version() const { return 2; }

  public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options) {
        tie(message());
        say(QStringLiteral("CreateSession"));
        const QString session = sessionPath(message(), options);
        QDBusConnection::sessionBus().registerObject(
            session, new Closable(QStringLiteral("close typing session"), this),
            QDBusConnection::ExportAllSlots);
        return respond(this, requestPath(message(), options), 0,
                       {{QStringLiteral("session_handle"), session}});
    }
    QDBusObjectPath SelectDevices(const QDBusObjectPath&, const QVariantMap& options) {
        say(QStringLiteral("SelectDevices types=%1 persist=%2 token=%3")
                .arg(options.value(QStringLiteral("types")).toUInt())
                .arg(options.value(QStringLiteral("persist_mode")).toUInt())
                .arg(options.value(QStringLiteral("restore_token")).toString()));
        return respond(this, requestPath(message(), options), 0, {});
    }
    QDBusObjectPath Start(const QDBusObjectPath&, const QString&, const QVariantMap& options) {
        say(QStringLiteral("Start"));
        const QString path = requestPath(message(), options);
        if (m_options.refuse) return respond(this, path, 1, {});
        return respond(this, path, 0,
                       {{QStringLiteral("devices"), 1u},
                        {QStringLiteral("restore_token"), QStringLiteral("token-from-portal")}},
                       m_options.startDelayMs,
                       [] { say(QStringLiteral("started at=%1").arg(monotonicMs())); });
    }
    void NotifyKeyboardKeycode(const QDBusObjectPath& session, const QVariantMap&, int keycode,
                               uint state) {
        if (m_unanswered.fetch_add(1) > 0) say(QStringLiteral("overlap"));
        const QString event = QStringLiteral("%1/%2").arg(keycode).arg(state);
        setDelayedReply(true);
        const QDBusMessage call = message();
        if (event == m_options.hangKey) {
            say(QStringLiteral("key %1 %2 at=%3").arg(keycode).arg(state).arg(monotonicMs()));
            m_unanswered.fetch_sub(1);  // never answered: the caller's own limit ends it
            return;
        }
        const bool fail = event == m_options.failKey || isClosed(session.path());
        const bool close = event == m_options.closeAfter && !fail && !m_closedOne.exchange(true);
        const bool slow = event == m_options.slowKey;
        if (slow) say(QStringLiteral("key %1 %2 arrived").arg(keycode).arg(state));
        const int delay =
            slow ? 500 : int(QRandomGenerator::global()->bounded(m_options.keyDelayMs + 1));
        QThreadPool::globalInstance()->start(
            [this, call, session, keycode, state, fail, close, delay] {
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                say(QStringLiteral("key %1 %2%3 at=%4")
                        .arg(keycode)
                        .arg(state)
                        .arg(fail ? QStringLiteral(" failed") : QString())
                        .arg(monotonicMs()));
                m_unanswered.fetch_sub(1);
                if (close) {
                    // Before the answer, as a desktop that ends the session while a key is on
                    // its way would.
                    {
                        const std::lock_guard lock(m_closedLock);
                        m_closed.insert(session.path());
                    }
                    say(QStringLiteral("session closed"));
                    QDBusConnection::sessionBus().send(QDBusMessage::createSignal(
                        session.path(), QStringLiteral("org.freedesktop.portal.Session"),
                        QStringLiteral("Closed")));
                }
                QDBusConnection::sessionBus().send(
                    fail ? call.createErrorReply(QDBusError::Failed, QStringLiteral("no keyboard"))
                         : call.createReply());
            });
    }

  private:
    bool isClosed(const QString& session) {
        const std::lock_guard lock(m_closedLock);
        return m_closed.contains(session);
    }

    const Options& m_options;
    std::atomic<int> m_unanswered{0};
    std::atomic<bool> m_closedOne{false};  // only the first session is ended
    std::mutex m_closedLock;
    QSet<QString> m_closed;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    auto option = [&arguments](const char* name) {
        const qsizetype at = arguments.indexOf(QLatin1String(name));
        return at > 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
    };
    Options options;
    options.refuse = arguments.contains(QStringLiteral("--refuse"));
    if (!option("--start-delay").isEmpty()) options.startDelayMs = option("--start-delay").toInt();
    if (!option("--key-delay").isEmpty()) options.keyDelayMs = option("--key-delay").toInt();
    options.failKey = option("--fail-key");
    options.hangKey = option("--hang-key");
    options.slowKey = option("--slow-key");
    options.closeAfter = option("--close-after");
    options.shortcuts = !arguments.contains(QStringLiteral("--no-shortcuts"));
    options.registry = !arguments.contains(QStringLiteral("--no-registry"));
    options.listed = arguments.contains(QStringLiteral("--listed"));
    options.session = option("--session");
    options.bind = option("--bind");
    if (!option("--register-delay").isEmpty())
        options.registerDelayMs = option("--register-delay").toInt();
    qDBusRegisterMetaType<desktop::PortalShortcut>();
    qDBusRegisterMetaType<desktop::PortalShortcuts>();
    FakeRemoteDesktop portal(options);
    FakeGlobalShortcuts* shortcuts =
        options.shortcuts ? new FakeGlobalShortcuts(&portal, options) : nullptr;
    if (options.registry) new FakeRegistry(&portal);
    new FakeSettings(&portal);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &portal, [shortcuts, &input, &pending] {
        char bytes[256];
        const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(bytes, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (shortcuts && line.startsWith(QLatin1String("activate ")))
                shortcuts->activate(line.mid(9));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(options.registerDelayMs));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                                QDBusConnection::ExportAdaptors) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        say(QStringLiteral("error cannot own the portal's name"));
        return 1;
    }
    say(QStringLiteral("ready"));
    return app.exec();
}

#include "fakeportal.moc"

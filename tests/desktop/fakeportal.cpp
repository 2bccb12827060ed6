// SPDX-License-Identifier: MIT
// A stand-in for the desktop's RemoteDesktop portal on a private D-Bus session bus, for the
// portal keyboard's tests. It answers the calls the program makes and prints one line for
// each on standard output:
//   CreateSession | SelectDevices types=T persist=P token=TOKEN | Start
//   started at=MS                   when Start's answer goes out
//   key CODE STATE [failed] at=MS   when a key event takes effect, just before its answer
//   overlap                         a key event came before the one before it was answered
// MS is the monotonic clock in milliseconds, the same for every process of the machine.
// Like the real portal it answers each key event on a thread of its own after a random
// delay, so events sent without waiting for their answers take effect in any order.
// Options: --refuse (the user says no at Start), --start-delay MS (a consent dialog the user
// answers after MS), --key-delay MS (the longest random delay, 20 by default),
// --fail-key CODE/STATE (that event fails), --hang-key CODE/STATE (that event is never
// answered). It prints "ready" once it owns the portal's name.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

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
};

}  // namespace

class FakeRemoteDesktop final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.RemoteDesktop")
    Q_PROPERTY(uint AvailableDeviceTypes READ availableDeviceTypes)
    Q_PROPERTY(uint version READ version)
  public:
    explicit FakeRemoteDesktop(Options options) : m_options(std::move(options)) {}
    uint availableDeviceTypes() const { return 7; }
    uint version() const { return 2; }

  public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options) {
        say(QStringLiteral("CreateSession"));
        const QString session =
            QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                .arg(escapedSender(),
                     options.value(QStringLiteral("session_handle_token")).toString());
        return respond(options, 0, {{QStringLiteral("session_handle"), session}});
    }
    QDBusObjectPath SelectDevices(const QDBusObjectPath&, const QVariantMap& options) {
        say(QStringLiteral("SelectDevices types=%1 persist=%2 token=%3")
                .arg(options.value(QStringLiteral("types")).toUInt())
                .arg(options.value(QStringLiteral("persist_mode")).toUInt())
                .arg(options.value(QStringLiteral("restore_token")).toString()));
        return respond(options, 0, {});
    }
    QDBusObjectPath Start(const QDBusObjectPath&, const QString&, const QVariantMap& options) {
        say(QStringLiteral("Start"));
        if (m_options.refuse) return respond(options, 1, {});
        return respond(options, 0,
                       {{QStringLiteral("devices"), 1u},
                        {QStringLiteral("restore_token"), QStringLiteral("token-from-portal")}},
                       m_options.startDelayMs);
    }
    void NotifyKeyboardKeycode(const QDBusObjectPath&, const QVariantMap&, int keycode,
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
        const bool fail = event == m_options.failKey;
        const int delay = int(QRandomGenerator::global()->bounded(m_options.keyDelayMs + 1));
        QThreadPool::globalInstance()->start([this, call, keycode, state, fail, delay] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            say(QStringLiteral("key %1 %2%3 at=%4")
                    .arg(keycode)
                    .arg(state)
                    .arg(fail ? QStringLiteral(" failed") : QString())
                    .arg(monotonicMs()));
            m_unanswered.fetch_sub(1);
            QDBusConnection::sessionBus().send(
                fail ? call.createErrorReply(QDBusError::Failed, QStringLiteral("no keyboard"))
                     : call.createReply());
        });
    }

  private:
    QString escapedSender() const {
        QString sender = message().service().mid(1);
        return sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    }
    // The answer comes as a Response signal on the request object, after the call returns.
    QDBusObjectPath respond(const QVariantMap& options, uint code, const QVariantMap& results,
                            int delayMs = 10) {
        const QString path =
            QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                .arg(escapedSender(), options.value(QStringLiteral("handle_token")).toString());
        const bool isStart = results.contains(QStringLiteral("devices"));
        QTimer::singleShot(delayMs, this, [path, code, results, isStart] {
            if (isStart) say(QStringLiteral("started at=%1").arg(monotonicMs()));
            QDBusMessage signal = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            signal << code << results;
            QDBusConnection::sessionBus().send(signal);
        });
        return QDBusObjectPath(path);
    }

    Options m_options;
    std::atomic<int> m_unanswered{0};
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
    FakeRemoteDesktop portal(options);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(
            QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        say(QStringLiteral("error cannot own the portal's name"));
        return 1;
    }
    say(QStringLiteral("ready"));
    return app.exec();
}

#include "fakeportal.moc"

// SPDX-License-Identifier: MIT
// A stand-in for the desktop's RemoteDesktop portal on a private D-Bus session bus, for the
// portal keyboard's tests. It answers the calls the program makes and prints one line for
// each on standard output:
//   CreateSession | SelectDevices types=T persist=P token=TOKEN | Start | key CODE STATE
// With --refuse the user says no at Start. It prints "ready" once it owns the portal's name.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>
#include <cstdio>

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

class FakeRemoteDesktop final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.RemoteDesktop")
    Q_PROPERTY(uint AvailableDeviceTypes READ availableDeviceTypes)
    Q_PROPERTY(uint version READ version)
  public:
    explicit FakeRemoteDesktop(bool refuse) : m_refuse(refuse) {}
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
        if (m_refuse) return respond(options, 1, {});
        return respond(options, 0,
                       {{QStringLiteral("devices"), 1u},
                        {QStringLiteral("restore_token"), QStringLiteral("token-from-portal")}});
    }
    void NotifyKeyboardKeycode(const QDBusObjectPath&, const QVariantMap&, int keycode,
                               uint state) {
        say(QStringLiteral("key %1 %2").arg(keycode).arg(state));
    }

  private:
    QString escapedSender() const {
        QString sender = message().service().mid(1);
        return sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    }
    // The answer comes as a Response signal on the request object, after the call returns.
    QDBusObjectPath respond(const QVariantMap& options, uint code, const QVariantMap& results) {
        const QString path =
            QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                .arg(escapedSender(), options.value(QStringLiteral("handle_token")).toString());
        QTimer::singleShot(10, this, [path, code, results] {
            QDBusMessage signal = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            signal << code << results;
            QDBusConnection::sessionBus().send(signal);
        });
        return QDBusObjectPath(path);
    }

    bool m_refuse;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    FakeRemoteDesktop portal(app.arguments().contains(QStringLiteral("--refuse")));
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

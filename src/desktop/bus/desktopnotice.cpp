// SPDX-License-Identifier: MIT
#include "desktop/bus/desktopnotice.h"

#include <cstdio>

#ifdef PICORAN_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#endif

#include "desktop/bus/appid.h"

namespace desktop {

namespace {
void printLine(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

#ifdef PICORAN_HAVE_DBUS
constexpr int kExpireMs = 4000;
#endif
}  // namespace

void showDesktopNotice(const DesktopNotice& notice) {
#ifdef PICORAN_HAVE_DBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        printLine(notice.line);
        return;
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QString icon = ownAppId();
    // Transient: a note about this one moment, not something to keep in a notification list.
    const QVariantMap hints{{QStringLiteral("transient"), true},
                            {QStringLiteral("urgency"), QVariant::fromValue<uchar>(0)}};
    notify << notice.app << uint(0) << icon << notice.summary << notice.body << QStringList()
           << hints << kExpireMs;
    // Not auto-started: a notification daemon that is not running is no service here.
    notify.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify, kExpireMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [line = notice.line](QDBusPendingCallWatcher* call) {
                         if (call->isError()) printLine(line);
                         call->deleteLater();
                     });
#else
    printLine(notice.line);
#endif
}

}  // namespace desktop

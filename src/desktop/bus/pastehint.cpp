// SPDX-License-Identifier: MIT
#include "desktop/bus/pastehint.h"

#include <cstdio>

#ifdef PICORAN_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#endif

namespace desktop {

namespace {
// The byte arrays made here are temporaries that live until the whole fprintf call ends, so the
// pointers from constData() stay valid while it prints.
void printHint(const QString& face) {
    std::fprintf(stderr, "picoran: %s をコピーしました。%s\n", face.trimmed().toUtf8().constData(),
                 pasteByHandText().toUtf8().constData());
}

#ifdef PICORAN_HAVE_DBUS
// Milliseconds, used twice: how long the notification stays up and how long its reply may take.
constexpr int kExpireMs = 4000;
#endif
}  // namespace

QString pasteByHandText() {
    return QStringLiteral("Ctrl+V で貼り付け");
}

void showPasteHint(const QString& face) {
#ifdef PICORAN_HAVE_DBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        printHint(face);
        return;
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QString icon = QGuiApplication::desktopFileName();
    // The suffix is 8 characters long: "app.desktop" becomes "app", and a name without it stays
    // whole.
    if (icon.endsWith(QLatin1String(".desktop"))) icon.chop(8);
    // Transient: a hint about this one face, not something to keep in a notification list.
    const QVariantMap hints{{QStringLiteral("transient"), true},
                            {QStringLiteral("urgency"), QVariant::fromValue<uchar>(0)}};
    // Notify fixes the order and D-Bus types of these arguments, hence uint(0), which replaces no
    // earlier notification.
    notify << QStringLiteral("ピコラン顔文字") << uint(0) << icon << face.trimmed()
           << pasteByHandText() << QStringList() << hints << kExpireMs;
    // Not auto-started: a notification daemon that is not running is no service here.
    notify.setAutoStartService(false);
    // Created without a parent, so the handler below has to delete it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify, kExpireMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [face](QDBusPendingCallWatcher* call) {
                         // A missing service and a reply later than 4000 ms both end here; face is
                         // captured by value because showPasteHint() has returned by then.
                         if (call->isError()) printHint(face);
                         call->deleteLater();
                     });
#else
    printHint(face);
#endif
}

}  // namespace desktop

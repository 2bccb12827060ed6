// SPDX-License-Identifier: MIT
#include "desktop/shortcut/portalversion.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace desktop {

void askGlobalShortcutsVersion(const QDBusConnection& bus, int limitMs, QObject* context,
                               std::function<void(const PortalVersion&)> answered) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.portal.GlobalShortcuts") << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get, limitMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [answered = std::move(answered)](QDBusPendingCallWatcher* call) {
                         call->deleteLater();
                         const QDBusMessage reply = call->reply();
                         PortalVersion v;
                         if (reply.type() == QDBusMessage::ErrorMessage) {
                             const QDBusError error(reply);
                             v.failed = true;
                             v.timedOut = error.type() == QDBusError::NoReply ||
                                          error.type() == QDBusError::Timeout;
                             v.error = reply.errorMessage();
                         } else if (!reply.arguments().isEmpty()) {
                             v.version =
                                 reply.arguments().first().value<QDBusVariant>().variant().toUInt();
                         }
                         answered(v);
                     });
}

}  // namespace desktop

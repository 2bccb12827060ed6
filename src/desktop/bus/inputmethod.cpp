// SPDX-License-Identifier: MIT
#include "desktop/bus/inputmethod.h"

#ifdef PICORAN_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#endif

namespace desktop {

void reloadInputMethodPhrases() {
#ifdef PICORAN_HAVE_DBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.fcitx.Fcitx5"), QStringLiteral("/controller"),
        QStringLiteral("org.fcitx.Fcitx.Controller1"), QStringLiteral("ReloadAddonConfig"));
    call << QStringLiteral("quickphrase");
    // The framework installs a bus service file: a user who does not run it must not have it
    // started by us.
    call.setAutoStartService(false);
    bus.send(call);
#endif
}

}  // namespace desktop

// SPDX-License-Identifier: MIT
#include "desktop/session/session.h"

#include <QtGlobal>

namespace desktop {

bool isWaylandSession(const QByteArray& waylandDisplay, const QByteArray& sessionType) {
    return !waylandDisplay.isEmpty() || sessionType.compare("wayland", Qt::CaseInsensitive) == 0;
}

QByteArray platformRequest(const QByteArray& qpaPlatform, const QByteArray& waylandDisplay,
                           const QByteArray& sessionType) {
    if (!qpaPlatform.isEmpty() || !isWaylandSession(waylandDisplay, sessionType)) return {};
    // Through XWayland a drop into native windows fails and XTest reaches X11 windows only;
    // xcb stays as the fallback where Qt's Wayland plugin is missing.
    return QByteArrayLiteral("wayland;xcb");
}

QByteArray platformRequestFromEnvironment() {
    return platformRequest(qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"),
                           qgetenv("XDG_SESSION_TYPE"));
}

bool windowPlacesKnown(const QString& platformName) {
    return platformName != QLatin1String("wayland");
}

}  // namespace desktop

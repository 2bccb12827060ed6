// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace desktop {

/** A Wayland session: WAYLAND_DISPLAY is set or XDG_SESSION_TYPE says "wayland". */
bool isWaylandSession(const QByteArray& waylandDisplay, const QByteArray& sessionType);

/**
 * The Qt platform to ask for before the application is made: "wayland;xcb" in a Wayland
 * session when QT_QPA_PLATFORM is unset or empty, otherwise nothing (an empty text), so a
 * platform the user chose is kept and an X11 session keeps Qt's own choice.
 */
QByteArray platformRequest(const QByteArray& qpaPlatform, const QByteArray& waylandDisplay,
                           const QByteArray& sessionType);

/** platformRequest() on this process's environment. */
QByteArray platformRequestFromEnvironment();

/**
 * Whether Qt's platform learns where the windows are. On Wayland a client neither places its
 * windows nor hears where the compositor put them, and Qt reports the origin.
 */
bool windowPlacesKnown(const QString& platformName);

}  // namespace desktop

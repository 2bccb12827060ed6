// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <memory>

#include "desktop/desktop.h"

namespace desktop {

/**
 * By Qt's platform: the Wayland desktop on "wayland" when built with it; the X11 one on
 * "xcb" when built with X11/XTest; else the dummy one, which still copies and does nothing
 * for paste and topmost. portalTokenFile is where a Wayland desktop keeps the RemoteDesktop
 * portal's consent. Nothing that needs another process is asked before Desktop::start().
 */
std::unique_ptr<Desktop> createDesktop(const QString& portalTokenFile = QString());

}  // namespace desktop

// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace desktop {

/**
 * The id the desktop knows this program by: the desktop file's name Qt was given, without
 * ".desktop" (the app_id of its Wayland windows, the id portals and notifications take).
 */
QString ownAppId();

}  // namespace desktop

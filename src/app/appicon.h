// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

namespace app {

/**
 * The window icon: the menu entry's icon from the icon theme when it is installed, else our
 * own drawing. The theme is only asked when the icon is there, since reading the theme's
 * index costs start-up time.
 */
QIcon applicationIcon();

}  // namespace app

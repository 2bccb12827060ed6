// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace app {

/**
 * The program's one status channel: the lines "picoran: ..." on standard error that say where
 * the chord was registered and how pastes reach other windows. Written as they are, whatever
 * logging a test or the user set up.
 */
void say(const QString& line);

}  // namespace app

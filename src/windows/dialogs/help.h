// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace windows {

/** File name of the help page. */
inline constexpr char kHelpFileName[] = "picoran.html";

/**
 * Where the help page is looked for, in order: next to the executable, the installed data
 * folder relative to the executable, the data folder of the configured install prefix,
 * then the user's and the system's data folders.
 */
QStringList helpFileCandidates();

/** The first candidate that exists, or an empty text. */
QString helpFile();

/** Opens the help page with the desktop's viewer; a missing page or viewer is ignored. */
void openHelpPage();

}  // namespace windows

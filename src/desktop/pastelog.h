// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

#include "desktop/pasteplan.h"

namespace desktop {

/**
 * Why a face was pasted or not, step by step: off unless asked for, as with
 * QT_LOGGING_RULES="picoran.paste.debug=true".
 */
Q_DECLARE_LOGGING_CATEGORY(lcPaste)

/** An X11 paste's outcome in words, for the log. */
const char* describe(PasteOutcome outcome);

}  // namespace desktop

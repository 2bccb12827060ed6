// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

#include "desktop/paste/pasteplan.h"

namespace desktop {

// The desktop's logging categories. Debug messages are off unless asked for, as with
// QT_LOGGING_RULES="picoran.paste.debug=true" (or "picoran.*.debug=true" for all).

/** Why a face was pasted or not, step by step ("picoran.paste"). */
Q_DECLARE_LOGGING_CATEGORY(lcPaste)
/** The desktop's portals: sessions, requests and their answers ("picoran.portal"). */
Q_DECLARE_LOGGING_CATEGORY(lcPortal)
/** The picker's keyboard shortcut, however the desktop binds it ("picoran.shortcut"). */
Q_DECLARE_LOGGING_CATEGORY(lcShortcut)

/** An X11 paste's outcome in words, for the log. */
const char* describe(PasteOutcome outcome);

}  // namespace desktop

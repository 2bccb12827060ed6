// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace desktop {

/** The hint's text: the face is on the clipboard, to be pasted by hand. */
QString pasteByHandText();

/**
 * Tells the user, where no keys could be sent, that the face waits on the clipboard: a short,
 * expiring desktop notification (org.freedesktop.Notifications on the session bus), or one
 * line on standard error where there is no notification service. Never waits for an answer.
 */
void showPasteHint(const QString& face);

}  // namespace desktop

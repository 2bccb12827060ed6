// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace desktop {

/** A short note for the user from outside our windows, worded by the caller. */
struct DesktopNotice {
    /** The program's name as the notification shows it. */
    QString app;
    QString summary;
    QString body;
    /** The line written to standard error where no notification service answers. */
    QString line;
};

/**
 * Shows the notice as a short, expiring desktop notification (org.freedesktop.Notifications
 * on the session bus), or its line on standard error where there is no notification service.
 * Never waits for an answer.
 */
void showDesktopNotice(const DesktopNotice& notice);

}  // namespace desktop

// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QString>
#include <functional>

class QObject;

namespace desktop {

/** What the desktop portal said when asked which version of GlobalShortcuts it serves. */
struct PortalVersion {
    /** No usable answer: no portal, one without the interface, or none in time. */
    bool failed = false;
    /** Of a failure: no answer came in time (a portal that hangs or is still starting). */
    bool timedOut = false;
    /** The bus's message of a failure. */
    QString error;
    /** The version served; 0 on a failure. */
    uint version = 0;
};

/**
 * Asks the portal on the bus for the version of its GlobalShortcuts interface; answered once,
 * from the event loop, while context lives.
 */
void askGlobalShortcutsVersion(const QDBusConnection& bus, int limitMs, QObject* context,
                               std::function<void(const PortalVersion&)> answered);

}  // namespace desktop

// SPDX-License-Identifier: MIT
// Preloaded into the program by tools/screens.sh: text cursors stop blinking, so that two
// screenshots of the same window are the same picture. Nothing else is changed.
#include <QGuiApplication>
#include <QStyleHints>

namespace {

void steadyCursor() {
    // Called while the application is being made; --search and --list make no GUI one.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::styleHints()->setCursorFlashTime(0);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(steadyCursor)

// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTest>

#include "desktop/x11probe.h"
#include "system/fcitxclient.h"

namespace testing {

/**
 * Clicks into a field's window on the test X server and waits, bounded, until the window has
 * the focus and program's input context is fcitx5's focused one: keys typed before the
 * frontend has the focus would go into the field as letters.
 */
inline bool clickIntoField(X11Probe& hand, const FcitxServer& server, desktop::WindowId window,
                           const QString& program, int timeoutMs) {
    hand.movePointer(hand.centre(window));
    hand.pressButton(true);
    QTest::qWait(50);  // a click held as a person holds it
    hand.pressButton(false);
    return QTest::qWaitFor(
        [&] {
            return hand.managedClient(hand.focus()) == hand.managedClient(window) &&
                   server.hasFocusedContext(program);
        },
        timeoutMs);
}

}  // namespace testing

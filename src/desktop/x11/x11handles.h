// SPDX-License-Identifier: MIT
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/paste/pasteplan.h"

namespace desktop {

struct X11DisplayCloser {
    void operator()(Display* display) const;
};
/** An Xlib connection of our own, closed when the handle goes. */
using X11Display = std::unique_ptr<Display, X11DisplayCloser>;

/**
 * Opens a connection that reports protocol errors quietly instead of ending the process:
 * windows under the pointer may vanish between two requests. Nullptr when it cannot connect.
 */
X11Display openX11Display(const char* name);

/** The code of the last protocol error on one of our connections since the last call (0 for
    none), and forgets it: the way to learn that a request was refused. */
int takeLastError(Display* display);

struct X11Freer {
    void operator()(void* data) const;
};
/** Memory that Xlib hands out and XFree takes back. */
template <class T>
using X11Memory = std::unique_ptr<T, X11Freer>;

struct X11ModifierMapFreer {
    void operator()(XModifierKeymap* map) const;
};
/** The modifier map from XGetModifierMapping. */
using X11ModifierMap = std::unique_ptr<XModifierKeymap, X11ModifierMapFreer>;

/** XTest's calls, from libXtst loaded as the X connection opens at its first use (a paste,
    a beep, a window kept on top or given the focus): most runs never paste, and the
    library with the one it needs would be mapped at every start. */
struct XTestCalls {
    decltype(&XTestQueryExtension) queryExtension;
    decltype(&XTestFakeKeyEvent) fakeKeyEvent;
};
/** Loads libXtst once for the process; nullptr when it cannot. */
const XTestCalls* xtest();

/** The clock of the bounded waits around a paste. */
using WaitClock = std::chrono::steady_clock;
/** Milliseconds since start on that clock. */
int msSince(WaitClock::time_point start);

/** Whether the window has the property at all (any type). */
bool hasProperty(Display* display, Window window, Atom property);

/** The window and its ancestors up to the root, the window first; empty when it vanished. */
std::vector<WindowId> ancestry(Display* display, Window window);

/** A property's first maxBytes bytes of 8-bit data and its type; nothing when the window does
    not have it (or vanished) or its items are not bytes. */
std::optional<std::string> byteProperty(Display* display, Window window, Atom property, Atom* type,
                                        long maxBytes = 4096);

/** A list of windows (type WINDOW) on the window; nothing when it has no such property. */
std::optional<std::vector<WindowId>> windowListProperty(Display* display, Window window,
                                                        Atom property);

}  // namespace desktop

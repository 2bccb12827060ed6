// SPDX-License-Identifier: MIT
#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

#include "desktop/shortcut/shortcut.h"
#include "desktop/x11/x11handles.h"

namespace desktop {

/**
 * A desktop-wide chord on X11: a passive grab of the key on the root window, with and
 * without Caps Lock and Num Lock, on a connection of its own whose events are read from Qt's
 * event loop. The grab ends with the object.
 */
class X11Shortcut final {
  public:
    /** Grabs the chord on the display; Taken when another client holds it. */
    static std::pair<std::unique_ptr<X11Shortcut>, ShortcutGrab> grab(
        const char* displayName, X11Chord chord, std::function<void()> pressed);
    ~X11Shortcut();
    X11Shortcut(const X11Shortcut&) = delete;
    X11Shortcut& operator=(const X11Shortcut&) = delete;

  private:
    X11Shortcut() = default;
    void readEvents();

    X11Display m_display;
    unsigned int m_keycode = 0;
    std::vector<unsigned int> m_masks;
    std::function<void()> m_pressed;
    std::unique_ptr<QSocketNotifier> m_events;
};

}  // namespace desktop

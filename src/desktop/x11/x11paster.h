#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "desktop/pasteplan.h"

namespace desktop {

/**
 * Pastes into the window under the pointer: finds it, has it activated, waits (bounded) for
 * the focus and for the modifiers to be released, then types Shift+Insert through XTest.
 * Requests are flushed, not synced: a round trip after every request has caused long stalls.
 */
class X11Paster final {
  public:
    /** Uses the connection without owning it; it must have the XTest extension. */
    explicit X11Paster(Display* display, PasteTiming timing = {});

    /** One paste; ownWindows are this program's windows, which are left alone. */
    PasteOutcome paste(const std::vector<WindowId>& ownWindows);

  private:
    std::vector<WindowNode> pointerChain() const;
    bool hasFocus(Window client) const;
    bool acceptsForcedFocus(Window client) const;
    void activate(Window client) const;
    bool waitForFocus(const PasteTarget& target) const;
    bool waitForModifiers() const;
    bool typeChord() const;

    Display* m_display;
    PasteTiming m_timing;
    Window m_root;
    Atom m_wmState;
    Atom m_netActiveWindow;
};

}  // namespace desktop

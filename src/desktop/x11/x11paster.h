// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/paste/pasteplan.h"
#include "desktop/paste/titlesearch.h"

// Xlib after Qt: its macros (Bool, Status, None) would break Qt's headers.
#include <X11/Xlib.h>

namespace desktop {

/**
 * Pastes into the window under the pointer or into one found by its title: has it activated,
 * waits (bounded) for the focus and for the modifiers to be released, then types Shift+Insert
 * through XTest.
 * Requests are flushed, not synced: a round trip after every request has caused long stalls.
 */
class X11Paster final {
  public:
    /** Uses the connection without owning it; it must have the XTest extension. */
    explicit X11Paster(Display* display, PasteTiming timing = {});

    /**
     * Runs right before the keys of every paste, after the focus and modifier waits; when it
     * answers false nothing is typed and the paste ends as SelectionLost.
     */
    void setBeforeKeys(std::function<bool()> check) { m_beforeKeys = std::move(check); }

    /** One paste at the pointer; ownWindows are this program's windows, which are left
        alone. */
    PasteOutcome paste(const std::vector<WindowId>& ownWindows);
    /** The focus to the window a paste at the pointer would go to, without the keys: Pasted
        once it has it. */
    PasteOutcome focusAtPointer(const std::vector<WindowId>& ownWindows);
    /** One paste into the top-most client whose title begins with prefix; NoTarget when there
        is none but ownWindows. */
    PasteOutcome pasteIntoTitled(const QString& prefix, const std::vector<WindowId>& ownWindows);

    /** The client the window manager says is active (_NET_ACTIVE_WINDOW), else the top-level
        window holding the focus; nothing when it is the root or one of ownWindows. */
    std::optional<WindowId> activeClient(const std::vector<WindowId>& ownWindows) const;
    /** One paste into that client, as into a window found by its title. */
    PasteOutcome pasteIntoClient(WindowId client);

  private:
    PasteOutcome deliver(const PasteTarget& target) const;
    std::vector<WindowNode> pointerChain() const;
    std::vector<ClientTitle> clientTitles() const;
    std::optional<std::string> compoundToUtf8(const std::string& bytes) const;
    bool hasFocus(const PasteTarget& target) const;
    bool acceptsForcedFocus(Window client) const;
    void activate(Window client) const;
    bool waitForFocus(const PasteTarget& target) const;
    bool waitForModifiers() const;
    bool typeChord() const;

    Display* m_display;
    PasteTiming m_timing;
    std::function<bool()> m_beforeKeys;
    Window m_root;
    Atom m_wmState;
    Atom m_netActiveWindow;
    Atom m_netClientListStacking;
    Atom m_netClientList;
    Atom m_netWmName;
    Atom m_utf8String;
    Atom m_compoundText;
};

}  // namespace desktop

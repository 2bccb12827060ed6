// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/paste/pasteplan.h"
#include "desktop/paste/titlesearch.h"

// Xlib after Qt: its macros (Bool, Status, None) would break Qt's headers.
#include <X11/Xlib.h>

namespace desktop {

class X11Selections;

/**
 * Pastes into the window under the pointer or into one found by its title: has it activated,
 * waits (bounded) for the focus and for the modifiers to be released, keeps the face on the
 * selections, then types Shift+Insert through XTest. Every wait is a step of Qt's event loop,
 * never a sleep: the program keeps drawing and answering meanwhile. Pastes run one at a time,
 * in the order asked; the answer always comes from the event loop.
 * Requests are flushed, not synced: a round trip after every request has caused long stalls.
 */
class X11Paster final {
  public:
    using Done = std::function<void(PasteOutcome)>;

    /** Uses the connection without owning it; it must have the XTest extension. */
    explicit X11Paster(Display* display, PasteTiming timing = {});
    /** A paste under way is given up; a key it pressed is released first. */
    ~X11Paster();
    X11Paster(const X11Paster&) = delete;
    X11Paster& operator=(const X11Paster&) = delete;

    /**
     * Keeps the face on the selections right before the keys of every paste, after the focus
     * and modifier waits; a paste that cannot have them ends as SelectionLost, nothing typed.
     */
    void setSelections(const X11Selections* selections) { m_selections = selections; }

    /** One paste of face at the pointer; ownWindows are this program's windows, which are
        left alone. */
    void paste(const QString& face, const std::vector<WindowId>& ownWindows, Done done);
    /** The focus to the window a paste at the pointer would go to, without the keys: Pasted
        once it has it. */
    void focusAtPointer(const std::vector<WindowId>& ownWindows, Done done);
    /** One paste into the top-most client whose title begins with prefix; NoTarget when there
        is none but ownWindows. */
    void pasteIntoTitled(const QString& prefix, const QString& face,
                         const std::vector<WindowId>& ownWindows, Done done);

    /** The client the window manager says is active (_NET_ACTIVE_WINDOW), else the top-level
        window holding the focus; nothing when it is the root or one of ownWindows. */
    std::optional<WindowId> activeClient(const std::vector<WindowId>& ownWindows) const;
    /** One paste into that client, as into a window found by its title. */
    void pasteIntoClient(WindowId client, const QString& face, Done done);

    /** Whether a paste is under way. */
    bool isBusy() const;

  private:
    class Run;
    friend class Run;
    /** Runs a paste once those before it have ended. */
    void start(std::optional<PasteTarget> target, const QString& face, bool keys, Done done);
    void runNext();

    std::vector<WindowNode> pointerChain() const;
    std::vector<ClientTitle> clientTitles() const;
    std::optional<std::string> compoundToUtf8(const std::string& bytes) const;
    bool hasFocus(const PasteTarget& target) const;
    bool acceptsForcedFocus(Window client) const;
    void activate(Window client) const;
    bool anyModifierDown() const;

    Display* m_display;
    PasteTiming m_timing;
    const X11Selections* m_selections = nullptr;
    Window m_root;
    Atom m_wmState;
    Atom m_netActiveWindow;
    Atom m_netClientListStacking;
    Atom m_netClientList;
    Atom m_netWmName;
    Atom m_utf8String;
    Atom m_compoundText;
    // Parent of every run; last, so its runs go first, while what they use is still there.
    QObject m_runs;
    Run* m_run = nullptr;
    std::deque<Run*> m_waiting;
};

}  // namespace desktop

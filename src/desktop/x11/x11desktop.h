// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>

#include "desktop/desktop.h"
#include "desktop/paste/pasteplan.h"

namespace desktop {

class X11Shortcut;

/** The desktop on X11: Qt's clipboard, the X bell, XTest paste at the pointer or into a
    window found by its title, _NET_WM_STATE_ABOVE. */
class X11Desktop final : public Desktop {
  public:
    /** Connects to the display Qt uses; nullptr when that fails. */
    static std::unique_ptr<X11Desktop> open(PasteTiming timing = {});
    /**
     * Connects at the first request that needs the display (the bell, a paste, the topmost
     * layer); where that fails, those requests quietly do nothing.
     */
    static std::unique_ptr<X11Desktop> openOnFirstUse(PasteTiming timing = {});
    ~X11Desktop() override;

    void copyText(const QString& text) override;
    void beep() override;
    void pasteAtCursor(const QString& face, std::function<void(PointerPaste)> done) override;
    void focusAtCursor(std::function<void(bool)> done) override;
    void pasteIntoTitled(const QString& prefix, const QString& face,
                         std::function<void(TitledPaste)> done) override;
    void setTopmost(QWindow* window, bool on) override;
    bool pastesAtPointer() const override;
    TypingTarget typingTarget() override;
    void showWithFocus(QWindow* window, QByteArrayView startupToken,
                       const std::function<void()>& show) override;
    /** The grab is answered before this returns. */
    void grabShortcut(QKeyCombination chord, std::function<void()> pressed,
                      std::function<void(const ShortcutAnswer&)> answered) override;
    void pasteIntoTypingTarget(const TypingTarget& target, const QString& face,
                               std::function<void(bool)> done) override;

    /** How the last paste ended; nothing before the first one has. */
    std::optional<PasteOutcome> lastPaste() const { return m_lastPaste; }
    /** Whether the connection of our own to the display is open. */
    bool isConnected() const { return m_x != nullptr; }

  private:
    // Xlib's macros clash with Qt's names, so its types stay out of this header.
    struct Connection;
    explicit X11Desktop(PasteTiming timing);
    static std::unique_ptr<Connection> openConnection(PasteTiming timing);
    /** The connection, opened on first use; nullptr when it cannot be opened. */
    Connection* x() const;

    PasteTiming m_timing;
    // Opened by the first request that needs it, a question like pastesAtPointer() included.
    mutable std::unique_ptr<Connection> m_x;
    mutable bool m_triedToConnect = false;
    std::optional<PasteOutcome> m_lastPaste;
    std::unique_ptr<X11Shortcut> m_shortcut;
};

}  // namespace desktop

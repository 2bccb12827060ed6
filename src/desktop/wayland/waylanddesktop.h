// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <chrono>
#include <memory>
#include <optional>

#include "desktop/desktop.h"

namespace desktop {

class GlobalShortcuts;
class KWinTopmost;
class PasteKeys;
class WaylandToplevels;

/**
 * The desktop on Qt's native Wayland platform. No client may look at other windows here, so
 * the face travels by drag and drop (windows layer); where the compositor offers a virtual
 * keyboard or a RemoteDesktop portal, the paste keys reach the focused window after the user
 * clicked it. It copies and asks for the topmost layer the way the compositor allows.
 */
class WaylandDesktop final : public Desktop {
  public:
    /**
     * Looks once for a way to send paste keys, a virtual keyboard first, then the
     * RemoteDesktop portal (its consent kept in portalTokenFile), and says on standard error
     * which it found.
     */
    explicit WaylandDesktop(const QString& portalTokenFile = QString());
    ~WaylandDesktop() override;
    void copyText(const QString& text) override;
    void beep() override;
    void setTopmost(QWindow* window, bool on) override;
    bool keepsOnTop() const override;
    bool sendsPasteKeys() const override;
    void sendPasteKeys(std::function<void(bool)> done) override;
    ClipboardHold keepOnClipboards(const QString& text) override {
        return clipboardsStillHold(text);
    }
    void pasteIntoTitled(const QString& prefix, const QString& face,
                         std::function<void(TitledPaste)> done) override;
    TypingTarget typingTarget() override;
    void showWithFocus(QWindow* window, QByteArrayView startupToken,
                       const std::function<void()>& show) override;
    void pasteIntoTypingTarget(const TypingTarget& target, const QString& face,
                               std::function<void(bool)> done) override;
    /** Through the desktop's GlobalShortcuts portal, where there is one (KDE, GNOME 48+). */
    void grabShortcut(QKeyCombination chord, std::function<void()> pressed,
                      std::function<void(const ShortcutAnswer&)> answered) override;

  private:
    /**
     * Looks from a timer, at most for kActivation, until ready() holds, then answers done with
     * true; with false once ready() says the wait is over (a window gone) or time ran out.
     */
    void whenReady(std::function<std::optional<bool>(std::chrono::steady_clock::duration)> ready,
                   std::function<void(bool)> done);

    std::unique_ptr<PasteKeys> m_keys;
    // Only beside a virtual keyboard, whose keys follow the activation at once.
    std::unique_ptr<WaylandToplevels> m_toplevels;
    // On KDE Plasma only: no other compositor lets a client keep a window above.
    std::unique_ptr<KWinTopmost> m_kwin;
    // Made at the first request; it keeps the desktop's answer for the run.
    std::unique_ptr<GlobalShortcuts> m_shortcuts;
    // Parent of the timers of pastes under way. Last, so they go first, before the members
    // their steps use, and a desktop going mid-paste leaves nothing that runs later.
    QObject m_pasteTimers;
};

}  // namespace desktop

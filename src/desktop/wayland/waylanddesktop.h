// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
    /** The RemoteDesktop portal's consent is kept in portalTokenFile. Nothing is asked of
        the compositor or the bus before start(). */
    explicit WaylandDesktop(const QString& portalTokenFile = QString());
    ~WaylandDesktop() override;
    /**
     * Looks once, off the GUI thread or asynchronously, for a way to send paste keys: a
     * virtual keyboard first (with the window list beside it), then the RemoteDesktop portal;
     * and for KWin, which can keep a window above.
     */
    void start(std::function<void(PasteKeysWay)> ready) override;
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
    struct Found;
    void found(Found& found, std::function<void(PasteKeysWay)> ready);
    void keysFound(PasteKeysWay way, std::function<void(PasteKeysWay)> ready);
    /** Whether start() has found the way of the paste keys; says so in the log when not. */
    bool started(const char* asked) const;

    QString m_portalTokenFile;
    bool m_started = false;
    // Asked for before start() had found the way: carried out once it has.
    std::vector<std::function<void(bool)>> m_pastesWaiting;
    std::vector<std::function<void()>> m_shortcutsWaiting;
    // Found by start(): the shared bus is connected; the shortcuts' own connection.
    bool m_bus = false;
    std::optional<QDBusConnection> m_shortcutBus;
    // Until KWin has answered, the last topmost request, carried out when it is there.
    bool m_kwinAnswered = false;
    QPointer<QWindow> m_topmostWindow;
    bool m_topmostOn = false;
    // Context of the answers to start()'s questions: they go with the desktop.
    QObject m_answers;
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

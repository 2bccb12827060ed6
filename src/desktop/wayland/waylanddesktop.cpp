// SPDX-License-Identifier: MIT
#include "desktop/wayland/waylanddesktop.h"

#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <memory>
#include <utility>

#include "desktop/bus/appid.h"
#include "desktop/bus/globalshortcuts.h"
#include "desktop/bus/kwintopmost.h"
#include "desktop/bus/portalkeyboard.h"
#include "desktop/paste/pastelog.h"
#include "desktop/wayland/waylandkeyboard.h"
#include "desktop/wayland/waylandtoplevels.h"

namespace desktop {

namespace {

// Runs work on a thread of its own, then calls then from context's event loop, unless
// context is gone by then.
void offThread(QObject* context, std::function<void()> work, std::function<void()> then) {
    QThread* thread = QThread::create(std::move(work));
    QObject::connect(thread, &QThread::finished, context, std::move(then));
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

}  // namespace

// What the thread of start() found; handed over once it has ended.
struct WaylandDesktop::Found {
    bool bus = false;
    QDBusConnection shortcutBus{QString()};
    std::unique_ptr<WaylandKeyboard> keyboard;
    std::unique_ptr<WaylandToplevels> toplevels;
};

WaylandDesktop::WaylandDesktop(const QString& portalTokenFile)
    : m_portalTokenFile(portalTokenFile) {}

WaylandDesktop::~WaylandDesktop() = default;

void WaylandDesktop::start(std::function<void(PasteKeysWay)> ready) {
    auto found = std::make_shared<Found>();
    QThread* here = QThread::currentThread();
    offThread(
        &m_answers,
        [found, here] {
            // Each of these waits for another process: the bus (which may first have to be
            // started), the compositor.
            found->bus = QDBusConnection::sessionBus().isConnected();
            if (found->bus) found->shortcutBus = GlobalShortcuts::ownConnection();
            found->keyboard = WaylandKeyboard::open();
            if (found->keyboard) found->keyboard->moveToThread(here);
            // Only beside a virtual keyboard, whose keys follow the activation at once.
            if (found->keyboard) found->toplevels = WaylandToplevels::open();
        },
        [this, found, ready = std::move(ready)]() mutable {
            this->found(*found, std::move(ready));
        });
}

void WaylandDesktop::found(Found& found, std::function<void(PasteKeysWay)> ready) {
    m_bus = found.bus;
    if (found.shortcutBus.isConnected()) m_shortcutBus = found.shortcutBus;
    faceCommit().probe();
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (m_bus) {
        KWinTopmost::checkAvailable(bus, &m_answers, [this, bus](bool there) {
            m_kwinAnswered = true;
            if (there) m_kwin = std::make_unique<KWinTopmost>(bus);
            if (m_kwin && m_topmostWindow) m_kwin->set(m_topmostWindow->title(), m_topmostOn);
            m_topmostWindow.clear();
        });
    } else {
        m_kwinAnswered = true;
    }
    if (found.keyboard) {
        found.keyboard->watch();
        m_keys = std::move(found.keyboard);
        if (found.toplevels) {
            found.toplevels->watch();
            m_toplevels = std::move(found.toplevels);
        }
        keysFound(PasteKeysWay::VirtualKeyboard, std::move(ready));
        return;
    }
    if (!m_bus) {
        keysFound(PasteKeysWay::NoKeys, std::move(ready));
        return;
    }
    PortalKeyboard::checkAvailable(
        bus, &m_answers, [this, bus, ready = std::move(ready)](bool there) mutable {
            if (there) m_keys = std::make_unique<PortalKeyboard>(bus, m_portalTokenFile);
            keysFound(there ? PasteKeysWay::Portal : PasteKeysWay::NoKeys, std::move(ready));
        });
}

void WaylandDesktop::keysFound(PasteKeysWay way, std::function<void(PasteKeysWay)> ready) {
    m_started = true;
    qCDebug(lcPaste) << "the way to type found:"
                     << (way == PasteKeysWay::VirtualKeyboard ? "a virtual keyboard"
                         : way == PasteKeysWay::Portal        ? "the RemoteDesktop portal"
                                                              : "none");
    ready(way);
    for (auto& done : std::exchange(m_pastesWaiting, {})) sendPasteKeys(std::move(done));
    for (auto& grab : std::exchange(m_shortcutsWaiting, {})) grab();
}

bool WaylandDesktop::started(const char* asked) const {
    if (!m_started)
        qCDebug(lcPaste) << asked << ": the way to type is still being looked for, so none yet";
    return m_started;
}

bool WaylandDesktop::sendsPasteKeys() const {
    if (!started("can keys be sent")) return false;
    return m_keys && m_keys->isUsable();
}

void WaylandDesktop::sendPasteKeys(std::function<void(bool)> done) {
    if (!m_started) {
        m_pastesWaiting.push_back(std::move(done));
        return;
    }
    if (!sendsPasteKeys()) {
        qCDebug(lcPaste) << "no way to type here (no virtual keyboard, no portal): no keys sent";
        done(false);
        return;
    }
    m_keys->sendPaste(std::move(done));
}

namespace {

// Long enough for a busy compositor, short enough not to freeze the palette.
constexpr auto kActivation = std::chrono::milliseconds(1500);
// After the picker closes the compositor usually gives the focus back by itself; if not by
// then, it is asked.
constexpr auto kAskAfter = std::chrono::milliseconds(200);

// Our windows are known to the compositor by the app_id Qt gives them (ownAppId()) and by
// their titles.
std::vector<QString> ownTitles() {
    std::vector<QString> titles;
    for (const QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible()) titles.push_back(window->title());
    return titles;
}

}  // namespace

void WaylandDesktop::whenReady(
    std::function<std::optional<bool>(std::chrono::steady_clock::duration)> ready,
    std::function<void(bool)> done) {
    // Polled from the event loop: Qt must go on telling the compositor that our window is
    // gone, or the compositor never gives the focus back.
    constexpr int kPollMs = 2;
    const auto started = std::chrono::steady_clock::now();
    auto* poll = new QTimer(&m_pasteTimers);
    poll->setInterval(kPollMs);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, started, ready = std::move(ready), done = std::move(done)] {
                         const auto waited = std::chrono::steady_clock::now() - started;
                         std::optional<bool> answer = ready(waited);
                         if (!answer && waited >= kActivation) answer = false;
                         if (!answer) return;
                         poll->stop();
                         poll->deleteLater();
                         done(*answer);
                     });
    poll->start();
}

void WaylandDesktop::pasteIntoTitled(const QString& prefix, const QString& face,
                                     std::function<void(TitledPaste)> done) {
    (void)face;  // the virtual keyboard's chord pastes what the copy put on the clipboard
    if (!m_toplevels || !sendsPasteKeys()) {
        qCDebug(lcPaste) << "into the window titled" << prefix << ":"
                         << (m_toplevels ? "no way to type here" : "no window list here")
                         << "on this compositor";
        done(TitledPaste::Unsupported);
        return;
    }
    const auto chosen = m_toplevels->findTitled(prefix, ownAppId(), ownTitles());
    if (!chosen) {
        qCDebug(lcPaste) << "into the window titled" << prefix << ": none but ours found";
        done(TitledPaste::NotFound);
        return;
    }
    m_toplevels->activate(*chosen);
    whenReady(
        [this, window = *chosen](auto) -> std::optional<bool> {
            switch (m_toplevels->stateOf(window)) {
                case WaylandToplevels::State::Gone:
                    return false;  // closed meanwhile
                case WaylandToplevels::State::Inactive:
                    return std::nullopt;
                case WaylandToplevels::State::Active:
                    return true;
            }
            return false;
        },
        [this, prefix, done = std::move(done)](bool active) {
            if (!active) {
                qCDebug(lcPaste) << "into the window titled" << prefix
                                 << ": found, but the compositor did not activate it in time";
                done(TitledPaste::NotDelivered);
                return;
            }
            if (!sendsPasteKeys()) {
                done(TitledPaste::NotDelivered);
                return;
            }
            m_keys->sendPaste([prefix, done](bool sent) {
                qCDebug(lcPaste) << "into the window titled" << prefix << ":"
                                 << (sent ? "pasted" : "the keys could not be sent");
                done(sent ? TitledPaste::Pasted : TitledPaste::NotDelivered);
            });
        });
}

TypingTarget WaylandDesktop::typingTarget() {
    if (!sendsPasteKeys()) return {};
    // The portal names no windows: its keys go wherever the focus is once ours let go.
    if (!m_toplevels) return {0, true};
    const auto active = m_toplevels->activeWindow(ownAppId(), ownTitles());
    if (!active) return {};
    return {*active, true};
}

void WaylandDesktop::pasteIntoTypingTarget(const TypingTarget& target, const QString& face,
                                           std::function<void(bool)> done) {
    if (!target.reachable || !sendsPasteKeys() || (target.window != 0 && !m_toplevels)) {
        done(false);
        return;
    }
    auto asked = std::make_shared<bool>(false);
    whenReady(
        [this, target, asked](std::chrono::steady_clock::duration waited) -> std::optional<bool> {
            bool ready = QGuiApplication::applicationState() != Qt::ApplicationActive;
            if (target.window != 0) {
                switch (m_toplevels->stateOf(target.window)) {
                    case WaylandToplevels::State::Gone:
                        return false;
                    case WaylandToplevels::State::Inactive:
                        ready = false;
                        if (waited >= kAskAfter && !std::exchange(*asked, true))
                            m_toplevels->activate(target.window);
                        break;
                    case WaylandToplevels::State::Active:
                        break;
                }
            }
            return ready ? std::optional<bool>(true) : std::nullopt;
        },
        [this, face, done = std::move(done)](bool ready) {
            // Another program may have taken the clipboard meanwhile.
            if (!ready || !sendsPasteKeys() || keepOnClipboards(face) != ClipboardHold::Held) {
                done(false);
                return;
            }
            m_keys->sendPaste(done);
        });
}

void WaylandDesktop::grabShortcut(QKeyCombination chord, std::function<void()> pressed,
                                  std::function<void(const ShortcutAnswer&)> answered) {
    // The shortcuts' connection is made off the GUI thread by start().
    if (!m_started) {
        m_shortcutsWaiting.push_back(
            [this, chord, pressed = std::move(pressed), answered = std::move(answered)]() mutable {
                grabShortcut(chord, std::move(pressed), std::move(answered));
            });
        return;
    }
    if (!m_shortcuts) {
        if (!m_shortcutBus) {
            answered({ShortcutGrab::Unsupported, {}});
            return;
        }
        m_shortcuts = std::make_unique<GlobalShortcuts>(ownAppId(), *m_shortcutBus);
    }
    m_shortcuts->bind(chord, std::move(pressed), std::move(answered));
}

void WaylandDesktop::copyText(const QString& text) {
    copyToClipboards(text);
}

// Stable Wayland has no bell request; a refused copy stays silent.
void WaylandDesktop::beep() {}

void WaylandDesktop::showWithFocus(QWindow*, QByteArrayView startupToken,
                                   const std::function<void()>& show) {
    // Qt hands an activation token from the environment to the compositor when the window
    // asks for the focus, and only then; it is taken back at once, so no program we start
    // later inherits a token it was not given.
    if (startupToken.isEmpty()) {
        show();
        return;
    }
    qputenv("XDG_ACTIVATION_TOKEN", startupToken.toByteArray());
    show();
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

void WaylandDesktop::setTopmost(QWindow* window, bool on) {
    if (!window) return;
    // KWin keeps the layer once set; the re-assertion every second changes nothing there.
    if (m_kwin) {
        m_kwin->set(window->title(), on);
    } else if (!m_kwinAnswered) {
        m_topmostWindow = window;
        m_topmostOn = on;
    }
    // There is no general protocol for the topmost layer: elsewhere the hint is all a client
    // can give. It is set only when it changes: the once-a-second re-assertion would otherwise
    // send the window's flags to the compositor every second.
    if (window->flags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
    window->setFlag(Qt::WindowStaysOnTopHint, on);
}

bool WaylandDesktop::keepsOnTop() const {
    return m_kwin != nullptr;
}

}  // namespace desktop

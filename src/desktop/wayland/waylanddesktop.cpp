// SPDX-License-Identifier: MIT
#include "desktop/wayland/waylanddesktop.h"

#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <memory>
#include <utility>

#include "desktop/globalshortcuts.h"
#include "desktop/pastelog.h"
#include "desktop/wayland/kwintopmost.h"
#include "desktop/wayland/portalkeyboard.h"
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
    offThread(
        &m_answers,
        [found] {
            // Each of these waits for another process: the bus (which may first have to be
            // started), the compositor.
            found->bus = QDBusConnection::sessionBus().isConnected();
            if (found->bus) found->shortcutBus = GlobalShortcuts::ownConnection();
            found->keyboard = WaylandKeyboard::open();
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

// Our windows are known to the compositor by the app_id Qt gives them and by their titles.
QString ownAppId() {
    QString id = QGuiApplication::desktopFileName();
    if (id.endsWith(QLatin1String(".desktop"))) id.chop(8);
    return id;
}

std::vector<QString> ownTitles() {
    std::vector<QString> titles;
    for (const QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible()) titles.push_back(window->title());
    return titles;
}

}  // namespace

TitledPaste WaylandDesktop::pasteIntoTitled(const QString& prefix) {
    if (!m_toplevels || !sendsPasteKeys()) {
        qCDebug(lcPaste) << "into the window titled" << prefix << ":"
                         << (m_toplevels ? "no way to type here" : "no window list here")
                         << "on this compositor";
        return TitledPaste::Unsupported;
    }
    switch (m_toplevels->activateTitled(prefix, ownAppId(), ownTitles(), kActivation)) {
        case WaylandToplevels::Activation::NotFound:
            qCDebug(lcPaste) << "into the window titled" << prefix << ": none but ours found";
            return TitledPaste::NotFound;
        case WaylandToplevels::Activation::NotActivated:
            qCDebug(lcPaste) << "into the window titled" << prefix
                             << ": found, but the compositor did not activate it in time";
            return TitledPaste::NotDelivered;
        case WaylandToplevels::Activation::Activated:
            break;
    }
    // The virtual keyboard answers before sendPaste() returns.
    auto sent = std::make_shared<bool>(false);
    m_keys->sendPaste([sent](bool ok) { *sent = ok; });
    qCDebug(lcPaste) << "into the window titled" << prefix << ":"
                     << (*sent ? "pasted" : "the keys could not be sent");
    return *sent ? TitledPaste::Pasted : TitledPaste::NotDelivered;
}

TypingTarget WaylandDesktop::typingTarget() {
    if (!sendsPasteKeys()) return {};
    // The portal names no windows: its keys go wherever the focus is once ours let go.
    if (!m_toplevels) return {0, true};
    constexpr auto kAsk = std::chrono::milliseconds(100);
    const auto active = m_toplevels->activeWindow(ownAppId(), ownTitles(), kAsk);
    if (!active) return {};
    return {*active, true};
}

void WaylandDesktop::pasteIntoTypingTarget(const TypingTarget& target, const QString& face,
                                           std::function<void(bool)> done) {
    if (!target.reachable || !sendsPasteKeys() || (target.window != 0 && !m_toplevels)) {
        done(false);
        return;
    }
    // Polled from the event loop: Qt must go on telling the compositor that our window is
    // gone, or the compositor never gives the focus back.
    constexpr int kPollMs = 2;
    const auto started = std::chrono::steady_clock::now();
    auto* poll = new QTimer(&m_pasteTimers);
    poll->setInterval(kPollMs);
    auto asked = std::make_shared<bool>(false);
    auto finish = [poll, done](bool sent) {
        poll->stop();
        poll->deleteLater();
        done(sent);
    };
    QObject::connect(
        poll, &QTimer::timeout, poll, [this, poll, target, face, started, asked, finish] {
            const auto waited = std::chrono::steady_clock::now() - started;
            bool ready = QGuiApplication::applicationState() != Qt::ApplicationActive;
            if (target.window != 0) {
                switch (m_toplevels->stateOf(target.window)) {
                    case WaylandToplevels::State::Gone:
                        finish(false);
                        return;
                    case WaylandToplevels::State::Inactive:
                        ready = false;
                        if (waited >= kAskAfter && !std::exchange(*asked, true))
                            m_toplevels->activate(target.window);
                        break;
                    case WaylandToplevels::State::Active:
                        break;
                }
            }
            if (ready) {
                poll->stop();
                // Another program may have taken the clipboard meanwhile.
                if (!sendsPasteKeys() || keepOnClipboards(face) != ClipboardHold::Held) {
                    finish(false);
                    return;
                }
                m_keys->sendPaste([finish](bool sent) { finish(sent); });
                return;
            }
            if (waited >= kActivation) finish(false);
        });
    poll->start();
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

// Nothing reaches the window under the pointer without a drag; the release only copies.
PointerPaste WaylandDesktop::pasteAtCursor() {
    return PointerPaste::NoTarget;
}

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

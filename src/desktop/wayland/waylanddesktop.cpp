// SPDX-License-Identifier: MIT
#include "desktop/wayland/waylanddesktop.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdio>
#include <utility>

#ifdef PICORAN_HAVE_WAYLAND_KEYS
#include "desktop/wayland/waylandkeyboard.h"
#include "desktop/wayland/waylandtoplevels.h"
#endif
#ifdef PICORAN_HAVE_PORTAL_KEYS
#include "desktop/wayland/portalkeyboard.h"
#endif

namespace desktop {

// Built without one of them: never made.
#ifndef PICORAN_HAVE_WAYLAND_KEYS
class WaylandKeyboard final {};
class WaylandToplevels final {};
#endif
#ifndef PICORAN_HAVE_PORTAL_KEYS
class PortalKeyboard final {};
#endif

WaylandDesktop::WaylandDesktop(const QString& portalTokenFile) {
    const char* choice =
        "picoran: 貼り付けのキーを送る手段がありません"
        "（ドロップできない所は Ctrl+V で貼り付け）。\n";
#ifdef PICORAN_HAVE_WAYLAND_KEYS
    m_keyboard = WaylandKeyboard::open();
    // Only worth keeping where the keys can follow the activation.
    if (m_keyboard) m_toplevels = WaylandToplevels::open();
    if (m_keyboard)
        choice =
            "picoran: 貼り付けのキーは仮想キーボードで送ります"
            "（ドロップできない所はクリックで貼り付け）。\n";
#endif
#ifdef PICORAN_HAVE_PORTAL_KEYS
    if (!m_keyboard && PortalKeyboard::isAvailable(QDBusConnection::sessionBus())) {
        m_portal = std::make_unique<PortalKeyboard>(QDBusConnection::sessionBus(), portalTokenFile);
        choice =
            "picoran: 貼り付けのキーはリモートデスクトップのポータルで送ります"
            "（ドロップできない所はクリックで貼り付け、初回は許可を求められます）。\n";
    }
#else
    (void)portalTokenFile;
#endif
    static bool told = false;
    if (!std::exchange(told, true)) std::fputs(choice, stderr);
}

WaylandDesktop::~WaylandDesktop() = default;

bool WaylandDesktop::sendsPasteKeys() const {
#ifdef PICORAN_HAVE_PORTAL_KEYS
    if (m_portal && m_portal->hasGivenUp()) return false;
#endif
    return m_keyboard || m_portal;
}

void WaylandDesktop::sendPasteKeys(std::function<void(bool)> done) {
#ifdef PICORAN_HAVE_WAYLAND_KEYS
    if (m_keyboard) {
        const bool sent = m_keyboard->sendPaste();
        if (!sent) m_keyboard.reset();  // the compositor is gone or refused: the hint from now on
        done(sent);
        return;
    }
#endif
#ifdef PICORAN_HAVE_PORTAL_KEYS
    if (m_portal) {
        m_portal->sendPaste(std::move(done));
        return;
    }
#endif
    done(false);
}

TitledPaste WaylandDesktop::pasteIntoTitled(const QString& prefix) {
#ifdef PICORAN_HAVE_WAYLAND_KEYS
    if (!m_toplevels || !m_keyboard) return TitledPaste::Unsupported;
    // Our windows are known here by the app_id Qt gives them and by their titles.
    QString ownAppId = QGuiApplication::desktopFileName();
    if (ownAppId.endsWith(QLatin1String(".desktop"))) ownAppId.chop(8);
    std::vector<QString> ownTitles;
    for (const QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible()) ownTitles.push_back(window->title());
    // Long enough for a busy compositor, short enough not to freeze the palette.
    constexpr auto kActivation = std::chrono::milliseconds(1500);
    switch (m_toplevels->activateTitled(prefix, ownAppId, ownTitles, kActivation)) {
        case WaylandToplevels::Activation::NotFound:
            return TitledPaste::NotFound;
        case WaylandToplevels::Activation::NotActivated:
            return TitledPaste::NotDelivered;
        case WaylandToplevels::Activation::Activated:
            break;
    }
    if (m_keyboard->sendPaste()) return TitledPaste::Pasted;
    m_keyboard.reset();  // the compositor is gone or refused: no keys from now on
    m_toplevels.reset();
    return TitledPaste::NotDelivered;
#else
    (void)prefix;
    return TitledPaste::Unsupported;
#endif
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

void WaylandDesktop::setTopmost(QWindow* window, bool on) {
    // There is no general protocol for the topmost layer: the hint is all a client can give.
    // It is set only when it changes: the once-a-second re-assertion would otherwise send
    // the window's flags to the compositor every second.
    if (!window || window->flags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
    window->setFlag(Qt::WindowStaysOnTopHint, on);
}

}  // namespace desktop

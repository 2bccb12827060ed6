// SPDX-License-Identifier: MIT
#include "desktop/wayland/waylanddesktop.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdio>
#include <utility>

#include "desktop/pastelog.h"
#include "desktop/wayland/portalkeyboard.h"
#include "desktop/wayland/waylandkeyboard.h"
#include "desktop/wayland/waylandtoplevels.h"

namespace desktop {

WaylandDesktop::WaylandDesktop(const QString& portalTokenFile) {
    const char* choice =
        "picoran: 貼り付けのキーを送る手段がありません"
        "（ドロップできない所は Ctrl+V で貼り付け）。\n";
    if (auto keyboard = WaylandKeyboard::open()) {
        m_keys = std::move(keyboard);
        m_toplevels = WaylandToplevels::open();
        choice =
            "picoran: 貼り付けのキーは仮想キーボードで送ります"
            "（ドロップできない所はクリックで貼り付け）。\n";
    } else if (PortalKeyboard::isAvailable(QDBusConnection::sessionBus())) {
        m_keys = std::make_unique<PortalKeyboard>(QDBusConnection::sessionBus(), portalTokenFile);
        choice =
            "picoran: 貼り付けのキーはリモートデスクトップのポータルで送ります"
            "（ドロップできない所はクリックで貼り付け、初回は許可を求められます）。\n";
    }
    static bool told = false;
    if (!std::exchange(told, true)) std::fputs(choice, stderr);
}

WaylandDesktop::~WaylandDesktop() = default;

bool WaylandDesktop::sendsPasteKeys() const {
    return m_keys && m_keys->isUsable();
}

void WaylandDesktop::sendPasteKeys(std::function<void(bool)> done) {
    if (!sendsPasteKeys()) {
        qCDebug(lcPaste) << "no way to type here (no virtual keyboard, no portal): no keys sent";
        done(false);
        return;
    }
    m_keys->sendPaste(std::move(done));
}

TitledPaste WaylandDesktop::pasteIntoTitled(const QString& prefix) {
    if (!m_toplevels || !sendsPasteKeys()) {
        qCDebug(lcPaste) << "into the window titled" << prefix << ":"
                         << (m_toplevels ? "no way to type here" : "no window list here")
                         << "on this compositor";
        return TitledPaste::Unsupported;
    }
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

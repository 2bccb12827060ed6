#include "desktop/wayland/waylanddesktop.h"

#include <QWindow>
#include <cstdio>
#include <utility>

#ifdef PICORAN_HAVE_WAYLAND_KEYS
#include "desktop/wayland/waylandkeyboard.h"
#endif

namespace desktop {

#ifndef PICORAN_HAVE_WAYLAND_KEYS
class WaylandKeyboard final {};  // built without libwayland: never made
#endif

WaylandDesktop::WaylandDesktop() {
#ifdef PICORAN_HAVE_WAYLAND_KEYS
    m_keyboard = WaylandKeyboard::open();
#endif
    static bool told = false;
    if (std::exchange(told, true)) return;
    std::fputs(m_keyboard ? "picoran: 貼り付けのキーは仮想キーボードで送ります"
                            "（ドロップできない所はクリックで貼り付け）。\n"
                          : "picoran: 貼り付けのキーを送る手段がありません"
                            "（ドロップできない所は Ctrl+V で貼り付け）。\n",
               stderr);
}

WaylandDesktop::~WaylandDesktop() = default;

bool WaylandDesktop::sendsPasteKeys() const {
    return m_keyboard != nullptr;
}

bool WaylandDesktop::sendPasteKeys() {
#ifdef PICORAN_HAVE_WAYLAND_KEYS
    if (m_keyboard && m_keyboard->sendPaste()) return true;
    m_keyboard.reset();  // the compositor is gone or refused: the hint from now on
#endif
    return false;
}

void WaylandDesktop::copyText(const QString& text) {
    copyToClipboards(text);
}

// Stable Wayland has no bell request; a refused copy stays silent.
void WaylandDesktop::beep() {}

// Nothing reaches the window under the pointer without a drag; the release only copies.
void WaylandDesktop::pasteAtCursor() {}

void WaylandDesktop::setTopmost(QWindow* window, bool on) {
    // There is no general protocol for the topmost layer: the hint is all a client can give.
    // It is set only when it changes: the once-a-second re-assertion would otherwise send
    // the window's flags to the compositor every second.
    if (!window || window->flags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
    window->setFlag(Qt::WindowStaysOnTopHint, on);
}

}  // namespace desktop

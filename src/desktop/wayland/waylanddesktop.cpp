#include "desktop/wayland/waylanddesktop.h"

#include <QWindow>

namespace desktop {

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

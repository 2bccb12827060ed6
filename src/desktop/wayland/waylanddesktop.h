#pragma once

#include "desktop/desktop.h"

namespace desktop {

/**
 * The desktop on Qt's native Wayland platform. No client may look at or type into other
 * windows here, so the face travels by drag and drop (windows layer) and this class only
 * copies and asks for the topmost layer the way the compositor allows.
 */
class WaylandDesktop final : public Desktop {
  public:
    void copyText(const QString& text) override;
    void beep() override;
    void pasteAtCursor() override;
    void setTopmost(QWindow* window, bool on) override;
};

}  // namespace desktop

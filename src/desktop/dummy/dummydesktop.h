// SPDX-License-Identifier: MIT
#pragma once

#include "desktop/desktop.h"

namespace desktop {

/** The desktop without X11 (offscreen, Wayland): copies, and quietly does nothing else (the paste
 * at the pointer finds no target). */
class DummyDesktop final : public Desktop {
  public:
    void copyText(const QString& text) override;
    void beep() override;
    void setTopmost(QWindow* window, bool on) override;
};

}  // namespace desktop

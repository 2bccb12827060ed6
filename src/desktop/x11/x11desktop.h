#pragma once

#include <memory>
#include <optional>

#include "desktop/desktop.h"
#include "desktop/pasteplan.h"

namespace desktop {

/** The desktop on X11: Qt's clipboard, the X bell, XTest paste, _NET_WM_STATE_ABOVE. */
class X11Desktop final : public Desktop {
  public:
    /** Connects to the display Qt uses; nullptr when that fails. */
    static std::unique_ptr<X11Desktop> open(PasteTiming timing = {});
    ~X11Desktop() override;

    void copyText(const QString& text) override;
    void beep() override;
    void pasteAtCursor() override;
    void setTopmost(QWindow* window, bool on) override;
    bool pastesAtPointer() const override;

    /** How the last paste ended; nothing before the first one. */
    std::optional<PasteOutcome> lastPaste() const { return m_lastPaste; }

  private:
    // Xlib's macros clash with Qt's names, so its types stay out of this header.
    struct Connection;
    explicit X11Desktop(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> m_x;
    std::optional<PasteOutcome> m_lastPaste;
};

}  // namespace desktop

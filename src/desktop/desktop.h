#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWindow;

namespace desktop {

/**
 * What the program needs from the desktop: the clipboard, the bell, pasting into the window
 * under the pointer and the topmost layer. Every operation reports nothing and never fails
 * loudly; where the platform cannot do something it quietly does nothing.
 */
class Desktop {
  public:
    virtual ~Desktop() = default;
    /** Replaces the clipboard's whole content with text, and the primary selection too. */
    virtual void copyText(const QString& text) = 0;
    /** Sounds the system bell (a refused copy). */
    virtual void beep() = 0;
    /** Pastes the clipboard into the window under the pointer; bounded, reports nothing. */
    virtual void pasteAtCursor() = 0;
    /** Puts the window into the topmost layer or takes it out; cheap and idempotent. */
    virtual void setTopmost(QWindow* window, bool on) = 0;
    /**
     * Whether pasteAtCursor() can reach another program's window under the pointer, so a
     * drag that window refused can still end in a paste there.
     */
    virtual bool pastesAtPointer() const { return false; }
    /**
     * Whether sendPasteKeys() can type into whichever window has the keyboard focus, so a
     * refused drop can end in a paste after the user clicks the target.
     */
    virtual bool sendsPasteKeys() const { return false; }
    /**
     * Sends the paste chord to the focused window, once, and then calls done with whether it
     * went; it may answer later (a desktop asking the user's consent first).
     */
    virtual void sendPasteKeys(std::function<void(bool)> done) { done(false); }
};

/**
 * By Qt's platform: the Wayland desktop on "wayland"; the X11 one on "xcb" when built with
 * X11/XTest (inside a Wayland session it says once on standard error that pastes reach X11
 * windows only); else the dummy one, which still copies and does nothing for paste and topmost.
 * portalTokenFile is where a Wayland desktop keeps the RemoteDesktop portal's consent.
 */
std::unique_ptr<Desktop> createDesktop(const QString& portalTokenFile = QString());

/** Puts text on the clipboard and, where the platform has one, the primary selection. */
void copyToClipboards(const QString& text);

}  // namespace desktop

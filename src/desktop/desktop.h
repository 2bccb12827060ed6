// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QClipboard>
#include <QString>
#include <functional>
#include <memory>

#include "desktop/bus/facecommit.h"
#include "desktop/paste/selectionwatch.h"
#include "desktop/shortcut/shortcut.h"

class QMimeData;
class QWindow;

namespace desktop {

class FaceDelivery;

/** How a paste into a window found by its title ended. */
enum class TitledPaste {
    Pasted,
    /** No window but ours has a title beginning so. */
    NotFound,
    /** The window was found but the keys could not be sent (no focus, a modifier held). */
    NotDelivered,
    /** This desktop does not let the program find other programs' windows. */
    Unsupported,
};

/** How a paste at the pointer ended. */
enum class PointerPaste {
    Pasted,
    /** Nothing there to paste into: the bare desktop, one of our windows, or a desktop that
        cannot reach the window under the pointer. */
    NoTarget,
    /** A window was there but the keys were not sent (no focus, a modifier held, or the face
        could not be kept on the clipboard against another program). */
    NotDelivered,
};

/** How the paste keys reach the window that has the focus, as the desktop found once it
    looked (Desktop::start). */
enum class PasteKeysWay {
    /** Nothing to say here: keys go as the platform always lets them (X11), or not at all. */
    NotApplicable,
    /** Looked and found none: a window that takes no drops gets the face by Ctrl+V. */
    NoKeys,
    /** The compositor's virtual keyboard (wlroots compositors). */
    VirtualKeyboard,
    /** The RemoteDesktop portal (GNOME, KDE), which asks the user's consent first. */
    Portal,
};

/** The window the user was typing in, noted before one of ours took the focus. */
struct TypingTarget {
    /** The desktop's own id of that window; 0 where it can only mean "the window that has
        the focus once ours let go of it" (the RemoteDesktop portal). */
    unsigned long long window = 0;
    /** Keys can be sent there. */
    bool reachable = false;
};

/**
 * What the program needs from the desktop: the clipboard, the bell, pasting into the window
 * under the pointer or one named by its title, and the topmost layer. Every operation reports
 * nothing and never fails loudly; where the platform cannot do something it quietly does nothing.
 */
class Desktop {
  public:
    Desktop();
    virtual ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    /**
     * Sets up, without blocking, what needs other processes: the compositor's extra
     * connections, the portals, the input method's addon. Start-up calls it once its first
     * window is on screen; ready is called once, from the event loop, when all have answered.
     * Until then a capability reads as not there (and says so in the paste log), while
     * sendPasteKeys() and setTopmost() wait for the answer. The default asks the input method
     * only.
     */
    virtual void start(std::function<void(PasteKeysWay)> ready);
    /** Replaces the clipboard's whole content with text, and the primary selection too. */
    virtual void copyText(const QString& text) = 0;
    /** Sounds the system bell (a refused copy). */
    virtual void beep() = 0;
    /**
     * Pastes face, just copied, into the window under the pointer, and calls done once with
     * how it went, now or later; every wait is a step of the event loop, bounded.
     */
    virtual void pasteAtCursor(const QString& face, std::function<void(PointerPaste)> done) {
        (void)face;
        done(PointerPaste::NoTarget);
    }
    /**
     * Pastes face, just copied, into the top-most window whose title begins with prefix,
     * compared as typed, never one of ours; the focus stays in that window. Bounded like the
     * paste at the pointer, answered the same way. The default: this desktop cannot find
     * windows by title.
     */
    virtual void pasteIntoTitled(const QString& prefix, const QString& face,
                                 std::function<void(TitledPaste)> done) {
        (void)prefix;
        (void)face;
        done(TitledPaste::Unsupported);
    }
    /**
     * Gives the keyboard focus to another program's window under the pointer, bounded, so
     * that the input method can write into it, and calls done with whether it took it; false
     * where there is none, it would not take the focus, or this desktop cannot reach it.
     */
    virtual void focusAtCursor(std::function<void(bool)> done) { done(false); }
    /** Puts the window into the topmost layer or takes it out; cheap and idempotent. */
    virtual void setTopmost(QWindow* window, bool on) = 0;
    /** Whether setTopmost() has any effect here; a Wayland compositor may give no way. */
    virtual bool keepsOnTop() const { return true; }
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
     * Sends the paste chord to the focused window, once, and then calls done with whether
     * every key event went; false means the paste was not delivered (the caller says so). It
     * may answer later (a desktop asking the user's consent first). Pastes asked for while one
     * is under way follow it, never interleaved; no key is ever left down.
     */
    virtual void sendPasteKeys(std::function<void(bool)> done) { done(false); }
    /**
     * Right before sendPasteKeys(): whether the clipboards still hold text. Anything but Held
     * means send no keys: they would paste another program's text, or nothing of ours. The
     * default: nothing to check.
     */
    virtual ClipboardHold keepOnClipboards(const QString& text) {
        (void)text;
        return ClipboardHold::Held;
    }

    /**
     * The window that has the keyboard focus now, if it is another program's and this
     * desktop can send it keys; read it before one of our windows takes the focus. The
     * default: nowhere.
     */
    virtual TypingTarget typingTarget() { return {}; }
    /**
     * Asks for the chord desktop-wide (it then reaches no other program), calls answered once
     * with the outcome, now or later (a desktop may ask the user first), and pressed from the
     * event loop each time the shortcut is pressed. The default: not this way here.
     */
    virtual void grabShortcut(QKeyCombination chord, std::function<void()> pressed,
                              std::function<void(const ShortcutAnswer&)> answered) {
        (void)chord;
        (void)pressed;
        answered({});
    }
    /**
     * Shows one of our windows that the user called up from elsewhere (a chord, a command
     * handed over by another start) so that it gets the keyboard focus: show() shows it and
     * asks for the focus as Qt does; around that the window system is told that the user
     * wants it, with startupToken (the start's startup id or activation token) when there is
     * one. The default: show() alone.
     */
    virtual void showWithFocus(QWindow* window, QByteArrayView startupToken,
                               const std::function<void()>& show) {
        (void)window;
        (void)startupToken;
        show();
    }
    /**
     * Pastes face, just copied, into the target once our windows have let go of the focus:
     * waits (bounded) for it to be active again and for the user's modifiers to be released,
     * keeps the face on the clipboards, sends the paste chord, and calls done with whether it
     * went, now or later.
     */
    virtual void pasteIntoTypingTarget(const TypingTarget& target, const QString& face,
                                       std::function<void(bool)> done) {
        (void)target;
        (void)face;
        done(false);
    }

    /** The face written straight into the focused field by the input method; never null. */
    FaceCommit& faceCommit() { return *m_faceCommit; }
    void setFaceCommit(std::unique_ptr<FaceCommit> commit) { m_faceCommit = std::move(commit); }

    /** The one way the windows send a face out, over this desktop's operations above. */
    FaceDelivery& delivery();

  private:
    std::unique_ptr<FaceCommit> m_faceCommit = std::make_unique<FaceCommit>();
    std::unique_ptr<FaceDelivery> m_delivery;
};

/**
 * Text as a drag or a copy carries it: the UTF-8 text types first, then bare text/plain (also
 * UTF-8), so that every toolkit finds the encoding it trusts before the one it guesses.
 * The caller owns the result until Qt takes it.
 */
QMimeData* textMimeData(const QString& text);

/** Replaces the content of one clipboard (the clipboard or the selection) with text. */
void setClipboardText(const QString& text, QClipboard::Mode mode);

/** Puts text on the clipboard and, where the platform has one, the primary selection. */
void copyToClipboards(const QString& text);

/**
 * Whether the clipboard and the primary selection still hold text from this program (the
 * chord reads the clipboard in Qt and GTK, the primary selection in terminals), and if not,
 * whether the desktop refused our copy or another program took it. A lost one is set again
 * for the user's own paste, yet the answer stays: a Wayland compositor may refuse a claim
 * from a window without the focus, and says nothing.
 */
ClipboardHold clipboardsStillHold(const QString& text);

}  // namespace desktop

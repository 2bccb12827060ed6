// SPDX-License-Identifier: MIT
#include "desktop/x11/x11desktop.h"

#include <QGuiApplication>
#include <QWindow>

// Xlib after Qt: its macros (Bool, Status, None) would break Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>

#include "desktop/paste/pastelog.h"
#include "desktop/x11/startupnotice.h"
#include "desktop/x11/x11handles.h"
#include "desktop/x11/x11paster.h"
#include "desktop/x11/x11selections.h"
#include "desktop/x11/x11shortcut.h"

namespace desktop {

namespace {
// Qt's own connection, when it exposes one, names the display to join; a second connection
// keeps our waiting and error handling out of Qt's event queue.
QByteArray qtDisplayName() {
    if (auto* x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (Display* display = x11->display()) return DisplayString(display);
    }
    return {};
}

// This program's windows, which no paste may type into: it would only change the face.
std::vector<WindowId> ownWindows() {
    std::vector<WindowId> own;
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (window->handle()) own.push_back(window->winId());
    }
    return own;
}

// Waits until the server has done everything Qt asked of it so far (a window mapped), so
// that requests of ours come after them.
void syncWithQt() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* qt = x11 ? x11->connection() : nullptr;
    if (!qt) return;
    std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
}

// Whether the window's _NET_WM_STATE holds the state.
bool hasState(Display* display, Window window, Atom netWmState, Atom state) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    const int status = XGetWindowProperty(display, window, netWmState, 0, 64, False, XA_ATOM, &type,
                                          &format, &items, &after, &raw);
    X11Memory<unsigned char> data(raw);
    if (status != Success || type != XA_ATOM || format != 32) return false;
    const auto* atoms = reinterpret_cast<const unsigned long*>(raw);
    return std::find(atoms, atoms + items, state) != atoms + items;
}

// Whether the keyboard focus is in an always-on-top window other than ours.
bool focusInAnotherAboveWindow(Display* display, Window ours, Atom netWmState, Atom above) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None || focus == PointerRoot) return false;
    for (WindowId window : ancestry(display, focus)) {
        if (window == ours) return false;
        if (hasState(display, Window(window), netWmState, above)) return true;
    }
    return false;
}

constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;
constexpr long kSourceApplication = 1;
// A request acting for the user: window managers grant it without their focus-stealing
// prevention, which refuses a window whose own user time is older than the active one's.
constexpr long kSourcePager = 2;
constexpr int kStartupChunkBytes = 20;
}  // namespace

struct X11Desktop::Connection {
    X11Display display;
    std::optional<X11Paster> paster;
    std::optional<X11Selections> selections;
    Atom netWmState = None;
    Atom netWmStateAbove = None;
    Atom netActiveWindow = None;
    Atom netStartupId = None;
    Atom netStartupInfoBegin = None;
    Atom netStartupInfo = None;
    Atom utf8String = None;
    // An unmapped window of ours: it sends the startup messages, and a property change on it
    // tells the server's time.
    Window helper = None;

    Window helperWindow() {
        if (helper == None) {
            XSetWindowAttributes attributes{};
            attributes.event_mask = PropertyChangeMask;
            helper =
                XCreateWindow(display.get(), DefaultRootWindow(display.get()), -1, -1, 1, 1, 0,
                              CopyFromParent, InputOnly, CopyFromParent, CWEventMask, &attributes);
        }
        return helper;
    }
    // The server's time now: the one a change of a property carries.
    Time serverTime() {
        const Window window = helperWindow();
        XChangeProperty(display.get(), window, netStartupId, utf8String, 8, PropModeAppend, nullptr,
                        0);
        XEvent event{};
        XWindowEvent(display.get(), window, PropertyChangeMask, &event);
        return event.xproperty.time;
    }
    void sendStartupMessage(const QByteArray& message) {
        const Window window = helperWindow();
        Display* d = display.get();
        for (qsizetype at = 0; at < message.size(); at += kStartupChunkBytes) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = at == 0 ? netStartupInfoBegin : netStartupInfo;
            event.xclient.format = 8;
            std::memcpy(event.xclient.data.b, message.constData() + at,
                        size_t(std::min<qsizetype>(kStartupChunkBytes, message.size() - at)));
            XSendEvent(d, DefaultRootWindow(d), False, PropertyChangeMask, &event);
        }
    }
};

std::unique_ptr<X11Desktop> X11Desktop::open(PasteTiming timing) {
    auto desktop = openOnFirstUse(timing);
    return desktop->x() ? std::move(desktop) : nullptr;
}

std::unique_ptr<X11Desktop> X11Desktop::openOnFirstUse(PasteTiming timing) {
    return std::unique_ptr<X11Desktop>(new X11Desktop(timing));
}

std::unique_ptr<X11Desktop::Connection> X11Desktop::openConnection(PasteTiming timing) {
    const QByteArray name = qtDisplayName();
    auto x = std::make_unique<Connection>();
    x->display = openX11Display(name.isEmpty() ? nullptr : name.constData());
    if (!x->display) return nullptr;
    Display* display = x->display.get();
    int event = 0, error = 0, major = 0, minor = 0;
    const XTestCalls* test = xtest();
    // Said once, at the first use: without it every face is only copied, and the user would
    // otherwise not learn why nothing is pasted.
    if (!test)
        qCWarning(lcPaste) << "libXtst.so.6 (package libxtst6) could not be loaded: faces are"
                              " copied, to be pasted by hand";
    if (test && test->queryExtension(display, &event, &error, &major, &minor)) {
        x->paster.emplace(display, timing);
        x->selections.emplace(display, timing);
    }
    x->netWmState = XInternAtom(display, "_NET_WM_STATE", False);
    x->netWmStateAbove = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
    x->netActiveWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    x->netStartupId = XInternAtom(display, "_NET_STARTUP_ID", False);
    x->netStartupInfoBegin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    x->netStartupInfo = XInternAtom(display, "_NET_STARTUP_INFO", False);
    x->utf8String = XInternAtom(display, "UTF8_STRING", False);
    return x;
}

X11Desktop::X11Desktop(PasteTiming timing) : m_timing(timing) {}

X11Desktop::Connection* X11Desktop::x() const {
    // Opening it costs start-up time, and many runs never beep, paste or stay on top.
    if (!m_x && !m_triedToConnect) {
        m_triedToConnect = true;
        m_x = openConnection(m_timing);
        if (m_x && m_x->paster) m_x->paster->setSelections(&*m_x->selections);
    }
    return m_x.get();
}

X11Desktop::~X11Desktop() = default;

void X11Desktop::copyText(const QString& text) {
    copyToClipboards(text);
}

void X11Desktop::beep() {
    Connection* x = this->x();
    if (!x) return;
    XBell(x->display.get(), 0);
    XFlush(x->display.get());
}

void X11Desktop::pasteAtCursor(const QString& face, std::function<void(PointerPaste)> done) {
    Connection* x = this->x();
    if (!x || !x->paster) {
        qCDebug(lcPaste) << "at the pointer: no X server with XTest, nothing is pasted";
        done(PointerPaste::NoTarget);
        return;
    }
    x->paster->paste(face, ownWindows(), [this, done = std::move(done)](PasteOutcome outcome) {
        m_lastPaste = outcome;
        qCDebug(lcPaste) << "at the pointer:" << describe(outcome);
        switch (outcome) {
            case PasteOutcome::Pasted:
                done(PointerPaste::Pasted);
                return;
            case PasteOutcome::NoTarget:
                done(PointerPaste::NoTarget);
                return;
            default:
                done(PointerPaste::NotDelivered);
                return;
        }
    });
}

void X11Desktop::focusAtCursor(std::function<void(bool)> done) {
    Connection* x = this->x();
    if (!x || !x->paster) {
        done(false);
        return;
    }
    x->paster->focusAtPointer(ownWindows(), [done = std::move(done)](PasteOutcome outcome) {
        qCDebug(lcPaste) << "focus at the pointer:" << describe(outcome);
        done(outcome == PasteOutcome::Pasted);
    });
}

void X11Desktop::pasteIntoTitled(const QString& prefix, const QString& face,
                                 std::function<void(TitledPaste)> done) {
    Connection* x = this->x();
    if (!x || !x->paster) {
        qCDebug(lcPaste) << "into the window titled" << prefix
                         << ": no X server with XTest, nothing is pasted";
        done(TitledPaste::Unsupported);
        return;
    }
    x->paster->pasteIntoTitled(
        prefix, face, ownWindows(), [this, prefix, done = std::move(done)](PasteOutcome outcome) {
            m_lastPaste = outcome;
            qCDebug(lcPaste) << "into the window titled" << prefix << ":" << describe(outcome);
            switch (outcome) {
                case PasteOutcome::Pasted:
                    done(TitledPaste::Pasted);
                    return;
                case PasteOutcome::NoTarget:
                    done(TitledPaste::NotFound);
                    return;
                default:
                    done(TitledPaste::NotDelivered);
                    return;
            }
        });
}

void X11Desktop::grabShortcut(QKeyCombination chord, std::function<void()> pressed,
                              std::function<void(const ShortcutAnswer&)> answered) {
    m_shortcut.reset();
    const auto x = x11Chord(chord);
    if (!x) {
        answered({ShortcutGrab::Unsupported, {}});
        return;
    }
    const QByteArray name = qtDisplayName();
    auto [shortcut, result] =
        X11Shortcut::grab(name.isEmpty() ? nullptr : name.constData(), *x, std::move(pressed));
    m_shortcut = std::move(shortcut);
    answered({result, {}});
}

TypingTarget X11Desktop::typingTarget() {
    Connection* x = this->x();
    if (!x || !x->paster) return {};
    const auto client = x->paster->activeClient(ownWindows());
    if (!client) return {};
    return {*client, true};
}

// The face is held on the selections right before the keys, as for every paste here.
void X11Desktop::pasteIntoTypingTarget(const TypingTarget& target, const QString& face,
                                       std::function<void(bool)> done) {
    Connection* x = this->x();
    if (!x || !x->paster || !target.reachable || target.window == 0) {
        done(false);
        return;
    }
    x->paster->pasteIntoClient(WindowId(target.window), face,
                               [this, done = std::move(done)](PasteOutcome outcome) {
                                   m_lastPaste = outcome;
                                   done(outcome == PasteOutcome::Pasted);
                               });
}

void X11Desktop::showWithFocus(QWindow* window, QByteArrayView startupToken,
                               const std::function<void()>& show) {
    Connection* x = this->x();
    if (!x || !window) {
        show();
        return;
    }
    Display* display = x->display.get();
    const Window id = window->winId();
    // Read by the window manager as it maps the window: the launch the user made. A window
    // shown again must not carry the last launch's.
    if (startupToken.isEmpty()) {
        XDeleteProperty(display, id, x->netStartupId);
    } else {
        XChangeProperty(display, id, x->netStartupId, x->utf8String, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(startupToken.data()),
                        int(startupToken.size()));
    }
    XSync(display, False);  // before Qt maps it
    show();
    syncWithQt();
    // The launcher's busy cursor ends with the window shown.
    if (!startupToken.isEmpty()) x->sendStartupMessage(startupRemoveMessage(startupToken));
    // Qt asks for the focus as an application, with its own last input time, which the user
    // may have overtaken since in another program; this asks as the user, at the time of the
    // launch or else now.
    const Time time = startupIdTime(startupToken).value_or(x->serverTime());
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = x->netActiveWindow;
    event.xclient.format = 32;
    event.xclient.data.l[0] = kSourcePager;
    event.xclient.data.l[1] = long(time);
    if (const auto active =
            windowListProperty(display, DefaultRootWindow(display), x->netActiveWindow);
        active && !active->empty())
        event.xclient.data.l[2] = long(active->front());
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

bool X11Desktop::pastesAtPointer() const {
    const Connection* x = this->x();
    return x && x->paster.has_value();
}

void X11Desktop::setTopmost(QWindow* window, bool on) {
    // A window never shown has no X window yet, and asking for its id would create one; a
    // hidden window is not managed, so the window manager would drop the request anyway.
    if (!window || !window->handle() || !window->isVisible()) return;
    Connection* x = this->x();
    if (!x) return;
    Display* display = x->display.get();
    const Window id = window->winId();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = x->netWmState;
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? kStateAdd : kStateRemove;
    event.xclient.data.l[1] = static_cast<long>(x->netWmStateAbove);
    event.xclient.data.l[3] = kSourceApplication;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // Raised again each second, the window would cover another that is always on top too and
    // that the user is in: the box of a second copy of ours, a picker.
    if (on && !focusInAnotherAboveWindow(display, id, x->netWmState, x->netWmStateAbove))
        XRaiseWindow(display, id);
    XFlush(display);
}

}  // namespace desktop

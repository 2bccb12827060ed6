// SPDX-License-Identifier: MIT
#include "desktop/x11probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "desktop/x11/x11handles.h"

using desktop::WindowId;

// Holds one Xlib display for the probe's lifetime and uses it both to read the server and to act
// on it. Queries read window attributes and properties directly; requests to the window manager go
// as client messages to the root window, and pointer and key input goes through XTest. Methods
// that act end in XSync, so the server has handled the request on return, though the window
// manager may not have acted on it yet. The other methods need isOpen() to be true, since they
// pass the display pointer straight to Xlib.
struct X11Probe::Connection {
    desktop::X11Display display;
};

X11Probe::X11Probe() : m_x(std::make_unique<Connection>()) {
    m_x->display = desktop::openX11Display(nullptr);
}

X11Probe::~X11Probe() = default;

bool X11Probe::isOpen() const {
    return m_x->display != nullptr;
}

bool X11Probe::isViewable(WindowId window) const {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(m_x->display.get(), window, &attributes) &&
           attributes.map_state == IsViewable;
}

WindowId X11Probe::managedClient(WindowId window) const {
    Display* display = m_x->display.get();
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    for (WindowId id : desktop::ancestry(display, window)) {
        if (desktop::hasProperty(display, id, wmState)) return id;
    }
    return 0;
}

QPoint X11Probe::centre(WindowId window) const {
    Display* display = m_x->display.get();
    XWindowAttributes attributes{};
    // A window that is gone gives 0, 0, the same value as a point in the root's corner.
    if (!XGetWindowAttributes(display, window, &attributes)) return {};
    int x = 0, y = 0;
    Window child = None;
    // A 200 by 80 window whose corner is at 300, 200 has its middle at 100, 40 inside, which
    // becomes 400, 240 on the root.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), attributes.width / 2,
                          attributes.height / 2, &x, &y, &child);
    return {x, y};
}

QPoint X11Probe::origin(WindowId window) const {
    Display* display = m_x->display.get();
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y};
}

QStringList X11Probe::netWmState(WindowId window) const {
    Display* display = m_x->display.get();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    QStringList names;
    // The length counts 32-bit units, so up to 64 atoms are read. A window without the property
    // still gives Success, with format 0 and no items.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 64,
                           False, XA_ATOM, &type, &format, &count, &after, &raw) != Success) {
        return names;
    }
    // Frees Xlib's buffer on return; raw stays usable for reading until then.
    desktop::X11Memory<unsigned char> data(raw);
    // Xlib hands out format 32 items as longs, also where a long has 64 bits, so they are read as
    // Atom and not as 32-bit integers.
    const auto* atoms = reinterpret_cast<const Atom*>(raw);
    for (unsigned long i = 0; raw && format == 32 && i < count; ++i) {
        desktop::X11Memory<char> name(XGetAtomName(display, atoms[i]));
        if (name) names << QString::fromLatin1(name.get());
    }
    return names;
}

WindowId X11Probe::focus() const {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_x->display.get(), &focus, &revert);
    return focus;
}

WindowId X11Probe::activeWindow() const {
    Display* display = m_x->display.get();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &raw) != Success) {
        return 0;
    }
    desktop::X11Memory<unsigned char> data(raw);
    // Without the property the count is 0, and the answer is 0.
    return raw && count == 1 ? *reinterpret_cast<const Window*>(raw) : 0;
}

WindowId X11Probe::createLatin1Window(const QByteArray& title, QPoint at) {
    Display* display = m_x->display.get();
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), at.x(), at.y(), 200, 80, 0, 0,
                            WhitePixel(display, DefaultScreen(display)));
    XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.constData()), int(title.size()));
    XMapWindow(display, window);
    // Waits for the server, not for the window manager, which may still have to map the window.
    XSync(display, False);
    return window;
}

void X11Probe::destroyWindow(WindowId window) {
    XDestroyWindow(m_x->display.get(), window);
    XSync(m_x->display.get(), False);
}

namespace {
void sendToWindowManager(Display* display, WindowId client, const char* message,
                         std::initializer_list<long> data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = client;
    event.xclient.message_type = XInternAtom(display, message, False);
    event.xclient.format = 32;
    int i = 0;
    // A client message holds five longs, so data may have at most five; those not given stay 0
    // from the initialiser.
    for (long value : data) event.xclient.data.l[i++] = value;
    // The root window and these two masks are how a window manager gets requests meant for it;
    // sent to the client itself, the message would not reach it.
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
}
}  // namespace

void X11Probe::setAbove(WindowId client) {
    Display* display = m_x->display.get();
    // In order: add the state, the state's atom, no second state, and a request that comes from
    // the user.
    sendToWindowManager(
        display, client, "_NET_WM_STATE",
        {1, static_cast<long>(XInternAtom(display, "_NET_WM_STATE_ABOVE", False)), 0, 2});
}

void X11Probe::activate(WindowId client) {
    sendToWindowManager(m_x->display.get(), client, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});
}

QList<WindowId> X11Probe::stacking() const {
    Display* display = m_x->display.get();
    const auto ids =
        desktop::windowListProperty(display, DefaultRootWindow(display),
                                    XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False));
    return ids ? QList<WindowId>(ids->begin(), ids->end()) : QList<WindowId>{};
}

void X11Probe::movePointer(QPoint at) {
    XTestFakeMotionEvent(m_x->display.get(), -1, at.x(), at.y(), CurrentTime);
    XSync(m_x->display.get(), False);
}

void X11Probe::pressButton(bool down, unsigned button) {
    XTestFakeButtonEvent(m_x->display.get(), button, down ? True : False, CurrentTime);
    XSync(m_x->display.get(), False);
}

void X11Probe::pressKey(const char* keysym, bool down) {
    Display* display = m_x->display.get();
    // A keycode names a key and carries no modifiers: "A" and "a" usually give the same one, so
    // Shift has to be pressed separately.
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
}

void X11Probe::typeKey(const char* keysym) {
    pressKey(keysym, true);
    pressKey(keysym, false);
}

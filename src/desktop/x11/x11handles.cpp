// SPDX-License-Identifier: MIT
#include "desktop/x11/x11handles.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <algorithm>

namespace desktop {

namespace {
// Connections opened here go on a process-wide list, which lets Xlib's single error handler tell
// their errors from those of other connections. For a listed display it stores the latest code
// until takeLastError() collects it; any other error is passed on to the handler installed before.
// Closing a connection drops both of its records. The property and window-tree reads put Xlib's
// memory into an owning handle before judging the answer, so each early return frees it.
std::vector<Display*>& quietDisplays() {
    static std::vector<Display*> displays;
    return displays;
}

std::vector<std::pair<Display*, int>>& lastErrors() {
    static std::vector<std::pair<Display*, int>> errors;
    return errors;
}

XErrorHandler& previousHandler() {
    static XErrorHandler handler = nullptr;
    return handler;
}

// The handler is process-wide: errors on our own connections are expected races and are
// dropped; everyone else's go to the handler that was there before (Qt installs its own).
int quietErrorHandler(Display* display, XErrorEvent* event) {
    const auto& quiet = quietDisplays();
    if (std::find(quiet.begin(), quiet.end(), display) != quiet.end()) {
        auto& errors = lastErrors();
        auto it = std::find_if(errors.begin(), errors.end(),
                               [display](const auto& e) { return e.first == display; });
        // One entry per display, the newest code winning: BadWindow (3) followed by BadMatch (8)
        // leaves 8.
        if (it == errors.end())
            errors.emplace_back(display, event->error_code);
        else
            it->second = event->error_code;
        // Returning is what keeps the process alive; Xlib's default handler would exit.
        return 0;
    }
    XErrorHandler previous = previousHandler();
    return previous ? previous(display, event) : 0;
}
}  // namespace

void X11DisplayCloser::operator()(Display* display) const {
    // Both records are keyed by the pointer, and a later connection may get the same address: a
    // code left behind would then be reported as its own.
    auto& quiet = quietDisplays();
    quiet.erase(std::remove(quiet.begin(), quiet.end(), display), quiet.end());
    takeLastError(display);
    XCloseDisplay(display);
}

X11Display openX11Display(const char* name) {
    Display* display = XOpenDisplay(name);
    if (!display) return nullptr;
    quietDisplays().push_back(display);
    XErrorHandler current = XSetErrorHandler(quietErrorHandler);
    // From the second connection on, the current handler is usually this one. Saving it as the
    // previous one would make it call itself without end on a foreign display's error.
    if (current != quietErrorHandler) previousHandler() = current;
    return X11Display(display);
}

// Sees only what the handler has already stored. A request without a reply, such as
// XSetInputFocus, has its error delivered later, so a round trip such as XSync must come before
// asking.
int takeLastError(Display* display) {
    auto& errors = lastErrors();
    auto it = std::find_if(errors.begin(), errors.end(),
                           [display](const auto& e) { return e.first == display; });
    if (it == errors.end()) return 0;
    const int code = it->second;
    errors.erase(it);
    return code;
}

void X11Freer::operator()(void* data) const {
    if (data) XFree(data);
}

void X11ModifierMapFreer::operator()(XModifierKeymap* map) const {
    if (map) XFreeModifiermap(map);
}

const XTestCalls* xtest() {
    static const std::optional<XTestCalls> calls = []() -> std::optional<XTestCalls> {
        // Kept loaded for the rest of the process: the calls are held.
        void* library = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!library) return std::nullopt;
        XTestCalls found{
            reinterpret_cast<decltype(&XTestQueryExtension)>(dlsym(library, "XTestQueryExtension")),
            reinterpret_cast<decltype(&XTestFakeKeyEvent)>(dlsym(library, "XTestFakeKeyEvent"))};
        // Both calls or nothing, so callers test one pointer. The static keeps a failure too:
        // loading is not tried again.
        if (!found.queryExtension || !found.fakeKeyEvent) return std::nullopt;
        return found;
    }();
    return calls ? &*calls : nullptr;
}

int msSince(WaitClock::time_point start) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(WaitClock::now() - start).count());
}

bool hasProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    // A length of 0 fetches no data, yet the server still reports the type, which stays None when
    // the property is absent.
    const int status = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType,
                                          &type, &format, &items, &after, &raw);
    X11Memory<unsigned char> data(raw);
    return status == Success && type != None;
}

std::vector<WindowId> ancestry(Display* display, Window window) {
    std::vector<WindowId> chain;
    // The depth guard only protects against a server that answers nonsense.
    while (window != None && chain.size() < 256) {
        chain.push_back(window);
        Window root = None;
        Window parent = None;
        Window* rawChildren = nullptr;
        unsigned int count = 0;
        // A window gone midway discards the part already collected, so callers never take a broken
        // chain for a short one.
        if (!XQueryTree(display, window, &root, &parent, &rawChildren, &count)) return {};
        X11Memory<Window> children(rawChildren);
        // The root is added before the loop stops: a focus window 30 inside 20 on root 1 gives
        // {30, 20, 1}, and activeClient() relies on this to find the top-level window second from
        // the end.
        if (window == root) break;
        window = parent;
    }
    return chain;
}

std::optional<std::string> byteProperty(Display* display, Window window, Atom property, Atom* type,
                                        long maxBytes) {
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    // The length is in 32-bit units, whatever the property's format.
    const int status = XGetWindowProperty(display, window, property, 0, (maxBytes + 3) / 4, False,
                                          AnyPropertyType, type, &format, &items, &after, &raw);
    X11Memory<unsigned char> data(raw);
    // A longer value is cut at the requested length and still accepted.
    if (status != Success || *type == None || format != 8) return std::nullopt;
    // The explicit length keeps embedded zero bytes; a property that exists but is empty gives an
    // empty string, not nullopt.
    return std::string(reinterpret_cast<const char*>(raw), items);
}

std::optional<std::vector<WindowId>> windowListProperty(Display* display, Window window,
                                                        Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    // Far more windows than any desktop shows; the bound only guards against nonsense.
    constexpr long kMaxWindows = 1 << 16;
    const int status = XGetWindowProperty(display, window, property, 0, kMaxWindows, False,
                                          XA_WINDOW, &type, &format, &items, &after, &raw);
    X11Memory<unsigned char> data(raw);
    // An existing empty list passes and gives an empty vector; clientTitles() falls back to its
    // second list only on nullopt.
    if (status != Success || type != XA_WINDOW || format != 32) return std::nullopt;
    // Format 32 comes as an array of longs, whatever their width.
    const auto* ids = reinterpret_cast<const unsigned long*>(raw);
    return std::vector<WindowId>(ids, ids + items);
}

}  // namespace desktop

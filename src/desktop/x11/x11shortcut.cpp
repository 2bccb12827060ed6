// SPDX-License-Identifier: MIT
#include "desktop/x11/x11shortcut.h"

#include <X11/Xlib.h>

namespace desktop {

std::pair<std::unique_ptr<X11Shortcut>, ShortcutGrab> X11Shortcut::grab(
    const char* displayName, X11Chord chord, std::function<void()> pressed) {
    std::unique_ptr<X11Shortcut> self(new X11Shortcut);
    self->m_display = openX11Display(displayName);
    Display* display = self->m_display.get();
    if (!display) return {nullptr, ShortcutGrab::Unsupported};
    const KeyCode code = XKeysymToKeycode(display, KeySym(chord.keysym));
    if (code == 0) return {nullptr, ShortcutGrab::Unsupported};
    self->m_keycode = code;
    self->m_masks = lockVariants(chord.modifiers);
    const Window root = DefaultRootWindow(display);
    XSync(display, False);
    takeLastError(display);
    for (unsigned int mask : self->m_masks)
        XGrabKey(display, code, mask, root, False, GrabModeAsync, GrabModeAsync);
    // The only way to learn that another client holds the chord: its refusal, once synced.
    XSync(display, False);
    if (takeLastError(display) == BadAccess) {
        for (unsigned int mask : self->m_masks) XUngrabKey(display, code, mask, root);
        XFlush(display);
        return {nullptr, ShortcutGrab::Taken};
    }
    self->m_pressed = std::move(pressed);
    X11Shortcut* raw = self.get();
    raw->m_events =
        std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    QObject::connect(raw->m_events.get(), &QSocketNotifier::activated, raw->m_events.get(),
                     [raw] { raw->readEvents(); });
    return {std::move(self), ShortcutGrab::Registered};
}

X11Shortcut::~X11Shortcut() {
    m_events.reset();
    if (Display* display = m_display.get()) {
        for (unsigned int mask : m_masks)
            XUngrabKey(display, m_keycode, mask, DefaultRootWindow(display));
        XFlush(display);
    }
}

void X11Shortcut::readEvents() {
    Display* display = m_display.get();
    bool pressed = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // A key held down repeats its presses; the picker opens once per press all the same.
        if (event.type == KeyPress && event.xkey.keycode == m_keycode) pressed = true;
    }
    if (pressed && m_pressed) m_pressed();
}

}  // namespace desktop

// SPDX-License-Identifier: MIT
#include "desktop/x11/x11paster.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

#include "desktop/x11/x11handles.h"

namespace desktop {

namespace {
using Clock = WaitClock;

// Source indication 2: the request comes from a pager-like tool acting for the user, so
// window managers honour it instead of treating it as a focus-stealing attempt.
constexpr long kSourcePager = 2;
}  // namespace

X11Paster::X11Paster(Display* display, PasteTiming timing)
    : m_display(display),
      m_timing(timing),
      m_root(DefaultRootWindow(display)),
      m_wmState(XInternAtom(display, "WM_STATE", False)),
      m_netActiveWindow(XInternAtom(display, "_NET_ACTIVE_WINDOW", False)),
      m_netClientListStacking(XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False)),
      m_netClientList(XInternAtom(display, "_NET_CLIENT_LIST", False)),
      m_netWmName(XInternAtom(display, "_NET_WM_NAME", False)),
      m_utf8String(XInternAtom(display, "UTF8_STRING", False)),
      m_compoundText(XInternAtom(display, "COMPOUND_TEXT", False)) {}

PasteOutcome X11Paster::paste(const std::vector<WindowId>& ownWindows) {
    const auto target = choosePasteTarget(pointerChain(), ownWindows);
    if (!target) return PasteOutcome::NoTarget;
    return deliver(*target);
}

PasteOutcome X11Paster::focusAtPointer(const std::vector<WindowId>& ownWindows) {
    const auto target = choosePasteTarget(pointerChain(), ownWindows);
    if (!target) return PasteOutcome::NoTarget;
    return waitForFocus(*target) ? PasteOutcome::Pasted : PasteOutcome::NoFocus;
}

PasteOutcome X11Paster::pasteIntoTitled(const QString& prefix,
                                        const std::vector<WindowId>& ownWindows) {
    const auto client = topmostTitled(clientTitles(), prefix, ownWindows);
    if (!client) return PasteOutcome::NoTarget;
    // Listed by the window manager, so it is managed; the pointer is over our palette.
    return deliver(PasteTarget{*client, *client, true, false});
}

std::optional<WindowId> X11Paster::activeClient(const std::vector<WindowId>& ownWindows) const {
    std::optional<WindowId> client;
    const auto active = windowListProperty(m_display, m_root, m_netActiveWindow);
    if (active && !active->empty() && active->front() != None) {
        client = active->front();
    } else {
        // No window manager that says: the top-level window around the focus.
        Window focus = None;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        if (focus == None || focus == PointerRoot) return std::nullopt;
        const std::vector<WindowId> chain = ancestry(m_display, focus);
        if (chain.size() < 2) return std::nullopt;  // the root itself
        client = chain[chain.size() - 2];
        for (WindowId id : chain) {
            if (hasProperty(m_display, id, m_wmState)) {
                client = id;
                break;
            }
        }
    }
    if (!client || *client == m_root) return std::nullopt;
    for (WindowId own : ownWindows)
        if (own == *client) return std::nullopt;
    return client;
}

PasteOutcome X11Paster::pasteIntoClient(WindowId client) {
    return deliver(PasteTarget{client, client, true, false});
}

PasteOutcome X11Paster::deliver(const PasteTarget& target) const {
    if (!waitForFocus(target)) return PasteOutcome::NoFocus;
    if (!waitForModifiers()) return PasteOutcome::ModifierHeld;
    if (m_beforeKeys && !m_beforeKeys()) return PasteOutcome::SelectionLost;
    return typeChord() ? PasteOutcome::Pasted : PasteOutcome::NoKeys;
}

std::vector<WindowNode> X11Paster::pointerChain() const {
    std::vector<WindowNode> chain{{m_root, false}};
    Window window = m_root;
    while (chain.size() < 256) {
        Window root = None;
        Window child = None;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(m_display, window, &root, &child, &rootX, &rootY, &x, &y, &mask)) {
            return {};  // the pointer is on another screen
        }
        if (child == None) break;
        chain.push_back({child, false});
        window = child;
    }
    for (WindowNode& node : chain) node.hasWmState = hasProperty(m_display, node.id, m_wmState);
    return chain;
}

std::vector<ClientTitle> X11Paster::clientTitles() const {
    // The stacking list runs from the bottom to the top; a window manager without it still
    // lists its clients in the order they were mapped.
    auto ids = windowListProperty(m_display, m_root, m_netClientListStacking);
    if (!ids) ids = windowListProperty(m_display, m_root, m_netClientList);
    std::vector<ClientTitle> clients;
    for (WindowId id : ids.value_or(std::vector<WindowId>{})) {
        ClientTitle client{id, std::nullopt, std::nullopt, TitleEncoding::Latin1};
        Atom type = None;
        client.netWmName = byteProperty(m_display, id, m_netWmName, &type);
        if (client.netWmName && type != m_utf8String) client.netWmName.reset();
        client.wmName = byteProperty(m_display, id, XA_WM_NAME, &type);
        if (client.wmName && type == m_utf8String) {
            client.wmNameEncoding = TitleEncoding::Utf8;
        } else if (client.wmName && type == m_compoundText) {
            client.wmName = compoundToUtf8(*client.wmName);
            client.wmNameEncoding = TitleEncoding::Utf8;
        } else if (client.wmName && type != XA_STRING) {
            client.wmName.reset();
        }
        clients.push_back(std::move(client));
    }
    return clients;
}

std::optional<std::string> X11Paster::compoundToUtf8(const std::string& bytes) const {
    XTextProperty property{};
    property.value = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
    property.encoding = m_compoundText;
    property.format = 8;
    property.nitems = bytes.size();
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(m_display, &property, &list, &count) < Success || !list) {
        return std::nullopt;
    }
    std::optional<std::string> text;
    if (count > 0 && list[0]) text = std::string(list[0]);
    XFreeStringList(list);
    return text;
}

bool X11Paster::hasFocus(const PasteTarget& target) const {
    const Window client = target.client;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    if (focus == None) return false;
    if (focus == PointerRoot) return focusIsOn({}, target.underPointer, client);
    return focusIsOn(focus == client ? std::vector<WindowId>{focus} : ancestry(m_display, focus),
                     false, client);
}

// Input hint false means the client takes the focus itself when the window manager offers it
// (WM_TAKE_FOCUS), or never; forcing it would override the client's own choice.
bool X11Paster::acceptsForcedFocus(Window client) const {
    X11Memory<XWMHints> hints(XGetWMHints(m_display, client));
    return !hints || !(hints->flags & InputHint) || hints->input;
}

void X11Paster::activate(Window client) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = client;
    event.xclient.message_type = m_netActiveWindow;
    event.xclient.format = 32;
    event.xclient.data.l[0] = kSourcePager;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(m_display);
}

bool X11Paster::waitForFocus(const PasteTarget& target) const {
    const Window client = target.client;
    if (hasFocus(target)) return true;
    if (target.managed) activate(client);
    const bool acceptsForce = acceptsForcedFocus(client);
    bool forced = false;
    const auto start = Clock::now();
    for (;;) {
        switch (focusStep(hasFocus(target), target.managed, forced, acceptsForce, msSince(start),
                          m_timing)) {
            case FocusStep::Paste:
                return true;
            case FocusStep::GiveUp:
                return false;
            case FocusStep::ForceFocus:
                XSetInputFocus(m_display, client, RevertToParent, CurrentTime);
                XFlush(m_display);
                forced = true;
                break;
            case FocusStep::Wait:
                pause(m_timing.pollMs);
                break;
        }
    }
}

bool X11Paster::waitForModifiers() const {
    X11ModifierMap map(XGetModifierMapping(m_display));
    std::vector<unsigned char> modifiers;
    if (map) {
        modifiers.assign(map->modifiermap, map->modifiermap + 8 * map->max_keypermod);
    }
    const auto start = Clock::now();
    for (;;) {
        std::array<char, 32> keymap{};
        XQueryKeymap(m_display, keymap.data());
        switch (modifierStep(anyKeyDown(keymap, modifiers), msSince(start), m_timing)) {
            case ModifierStep::Paste:
                return true;
            case ModifierStep::GiveUp:
                return false;
            case ModifierStep::Wait:
                pause(m_timing.pollMs);
                break;
        }
    }
}

bool X11Paster::typeChord() const {
    const std::vector<KeyStep> steps = chordSteps(pasteChord(), m_timing.keyHoldMs);
    std::vector<KeyCode> codes;
    for (const KeyStep& step : steps) {
        const KeyCode code = XKeysymToKeycode(m_display, step.key.keysym);
        if (code == 0) return false;  // a keymap without Insert: send nothing rather than half
        codes.push_back(code);
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        XTestFakeKeyEvent(m_display, codes[i], steps[i].press ? True : False, CurrentTime);
        XFlush(m_display);
        if (steps[i].pauseMs > 0) pause(steps[i].pauseMs);
    }
    return true;
}

}  // namespace desktop

// SPDX-License-Identifier: MIT
#include "desktop/wayland/waylandkeyboard.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstring>
#include <string_view>
#include <thread>

#include "virtualkeyboard-client.h"

namespace desktop {

namespace {

// Two keys and the Shift modifier are all the paste needs. The key codes are evdev codes + 8,
// as xkb counts them; evdev 42 and 110 are Shift and Insert on every layout.
constexpr std::string_view kKeymap = R"(xkb_keymap {
xkb_keycodes "picoran" {
    minimum = 8;
    maximum = 255;
    <LFSH> = 50;
    <INS> = 118;
};
xkb_types "picoran" {
    type "ONE_LEVEL" {
        modifiers = none;
        level_name[Level1] = "Any";
    };
};
xkb_compatibility "picoran" {
    interpret Shift_L {
        action = SetMods(modifiers = Shift);
    };
};
xkb_symbols "picoran" {
    key <LFSH> { [ Shift_L ] };
    key <INS> { [ Insert ] };
    modifier_map Shift { <LFSH> };
};
};
)";
constexpr unsigned kShiftMask = 1;  // Shift is the first real modifier
constexpr auto kKeymapSettle = std::chrono::milliseconds(200);
// Some text fields miss a key pressed and released within the same millisecond.
constexpr auto kKeyHold = std::chrono::milliseconds(8);

struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* manager = nullptr;
};

void globalAdded(void* data, wl_registry* registry, uint32_t name, const char* interface,
                 uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat) {
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        globals->manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
}

void globalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {globalAdded, globalRemoved};

uint32_t nowMs() {
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// The keymap goes to the compositor as a file; a sealed memory file needs no folder.
int keymapFile() {
    const int fd = memfd_create("picoran-keymap", MFD_CLOEXEC);
    if (fd < 0) return -1;
    const size_t size = kKeymap.size() + 1;  // the compositor reads it as a C string
    if (write(fd, kKeymap.data(), kKeymap.size()) != static_cast<ssize_t>(kKeymap.size()) ||
        write(fd, "", 1) != 1 || lseek(fd, 0, SEEK_SET) != 0 ||
        static_cast<size_t>(lseek(fd, 0, SEEK_END)) != size) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::unique_ptr<WaylandKeyboard> WaylandKeyboard::open() {
    std::unique_ptr<WaylandKeyboard> keyboard(new WaylandKeyboard);
    keyboard->m_display = wl_display_connect(nullptr);
    if (!keyboard->m_display) return nullptr;
    Globals globals;
    wl_registry* registry = wl_display_get_registry(keyboard->m_display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    const bool listed = wl_display_roundtrip(keyboard->m_display) >= 0;
    wl_registry_destroy(registry);
    keyboard->m_seat = globals.seat;
    keyboard->m_manager = globals.manager;
    if (!listed || !globals.seat || !globals.manager) return nullptr;

    keyboard->m_keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.manager, globals.seat);
    const int fd = keymapFile();
    if (fd < 0) return nullptr;
    zwp_virtual_keyboard_v1_keymap(keyboard->m_keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<uint32_t>(kKeymap.size() + 1));
    close(fd);
    // A compositor that refuses the keyboard (unauthorized) ends the connection here.
    if (wl_display_roundtrip(keyboard->m_display) < 0) return nullptr;
    keyboard->m_keymapAt = std::chrono::steady_clock::now();
    // The seat keeps telling of its devices; read as it comes, it never fills the socket, and
    // a compositor that went away shows at once.
    WaylandKeyboard* self = keyboard.get();
    self->m_events = std::make_unique<QSocketNotifier>(wl_display_get_fd(self->m_display),
                                                       QSocketNotifier::Read);
    QObject::connect(self->m_events.get(), &QSocketNotifier::activated, [self] {
        if (wl_display_dispatch(self->m_display) < 0) self->m_events->setEnabled(false);
    });
    return keyboard;
}

WaylandKeyboard::~WaylandKeyboard() {
    m_events.reset();
    if (!m_display) return;
    if (m_keyboard) zwp_virtual_keyboard_v1_destroy(m_keyboard);
    if (m_manager) zwp_virtual_keyboard_manager_v1_destroy(m_manager);
    if (m_seat) wl_seat_destroy(m_seat);
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

bool WaylandKeyboard::key(unsigned code, bool down, unsigned modifiers) {
    zwp_virtual_keyboard_v1_key(
        m_keyboard, nowMs(), code,
        down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    zwp_virtual_keyboard_v1_modifiers(m_keyboard, modifiers, 0, 0, 0);
    return wl_display_flush(m_display) >= 0;
}

bool WaylandKeyboard::sendPaste() {
    if (wl_display_get_error(m_display) != 0) return false;
    const auto settled = m_keymapAt + kKeymapSettle;
    if (std::chrono::steady_clock::now() < settled) std::this_thread::sleep_until(settled);
    bool sent = key(KEY_LEFTSHIFT, true, kShiftMask) && key(KEY_INSERT, true, kShiftMask);
    std::this_thread::sleep_for(kKeyHold);
    // Released whatever happened above, so no key stays down.
    sent = key(KEY_INSERT, false, kShiftMask) && sent;
    sent = key(KEY_LEFTSHIFT, false, 0) && sent;
    return wl_display_roundtrip(m_display) >= 0 && sent;
}

}  // namespace desktop

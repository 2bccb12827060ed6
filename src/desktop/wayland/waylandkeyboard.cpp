// SPDX-License-Identifier: MIT
#include "desktop/wayland/waylandkeyboard.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "desktop/wayland/waylandconnection.h"
#include "virtualkeyboard-client.h"

namespace desktop {

namespace {

// xkb numbers keys as evdev codes + 8; the virtual keyboard takes evdev codes.
constexpr xkb_keycode_t kEvdevOffset = 8;
// XWayland windows read a new keymap slowly.
constexpr auto kKeymapSettle = std::chrono::milliseconds(200);
constexpr auto kConnectLimit = std::chrono::milliseconds(1000);
constexpr auto kAnswerLimit = std::chrono::milliseconds(1000);
constexpr int kAnswerPollMs = 2;

std::uint32_t nowMs() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// The keymap goes to the compositor as a file; a memory file needs no folder.
int keymapFile(const char* text, size_t size) {
    const int fd = memfd_create("picoran-keymap", MFD_CLOEXEC);
    if (fd < 0) return -1;
    size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, text + written, size - written);
        if (n <= 0) {
            close(fd);
            return -1;
        }
        written += static_cast<size_t>(n);
    }
    if (lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The lowest key whose first symbol is keysym, or 0.
xkb_keycode_t keycodeOf(xkb_keymap* keymap, xkb_keysym_t keysym) {
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap);
         code <= xkb_keymap_max_keycode(keymap); ++code) {
        const xkb_keysym_t* syms = nullptr;
        if (xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &syms) >= 1 && syms[0] == keysym)
            return code;
    }
    return 0;
}

}  // namespace

WaylandKeyboard::WaylandKeyboard() {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { step(); });
}

void WaylandKeyboard::KeymapDeleter::operator()(xkb_keymap* keymap) const {
    xkb_keymap_unref(keymap);
}

void WaylandKeyboard::StateDeleter::operator()(xkb_state* state) const {
    xkb_state_unref(state);
}

std::unique_ptr<WaylandKeyboard> WaylandKeyboard::open() {
    std::unique_ptr<WaylandKeyboard> self(new WaylandKeyboard);
    self->m_connection = WaylandConnection::open(kConnectLimit);
    if (!self->m_connection) return nullptr;
    WaylandConnection& connection = *self->m_connection;
    self->m_seat = connection.bind<wl_seat>(wl_seat_interface, 1);
    self->m_manager = connection.bind<zwp_virtual_keyboard_manager_v1>(
        zwp_virtual_keyboard_manager_v1_interface, 1);
    if (!self->m_seat || !self->m_manager) return nullptr;
    self->m_keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(self->m_manager, self->m_seat);
    if (!self->uploadKeymap()) return nullptr;
    // A compositor that refuses the keyboard (unauthorized) ends the connection here.
    if (!connection.sync(kConnectLimit)) return nullptr;
    self->m_keymapAt = std::chrono::steady_clock::now();
    return self;
}

void WaylandKeyboard::moveToThread(QThread* thread) {
    m_timer.moveToThread(thread);
}

void WaylandKeyboard::watch() {
    // The seat keeps telling of its devices.
    m_connection->watch();
}

bool WaylandKeyboard::uploadKeymap() {
    // The standard keymap whatever the environment says: the chord is found in it by keysym.
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!context) return false;
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    m_keymap.reset(xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    xkb_context_unref(context);
    if (!m_keymap) return false;
    m_state.reset(xkb_state_new(m_keymap.get()));
    if (!m_state) return false;

    for (KeyStep step : chordSteps(pasteChord())) {
        const xkb_keycode_t code = keycodeOf(m_keymap.get(), step.key.keysym);
        if (code < kEvdevOffset) return false;  // send nothing rather than half a chord
        step.key.evdev = code - kEvdevOffset;
        m_steps.push_back(step);
    }

    char* text = xkb_keymap_get_as_string(m_keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1);
    if (!text) return false;
    const size_t size = std::strlen(text) + 1;  // the compositor reads it as a C string
    const int fd = keymapFile(text, size);
    std::free(text);
    if (fd < 0) return false;
    zwp_virtual_keyboard_v1_keymap(m_keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<std::uint32_t>(size));
    close(fd);
    return true;
}

WaylandKeyboard::~WaylandKeyboard() {
    if (!m_connection) return;
    // Ended mid-chord (the program quits): no key stays down.
    if (m_typing && m_sent < m_steps.size())
        for (const KeyStep& release : releasesOwed(m_steps, m_sent)) key(release);
    if (m_keyboard) zwp_virtual_keyboard_v1_destroy(m_keyboard);
    if (m_manager) zwp_virtual_keyboard_manager_v1_destroy(m_manager);
    if (m_seat) wl_seat_destroy(m_seat);
}

bool WaylandKeyboard::isUsable() const {
    return !m_failed && !m_connection->isBroken();
}

void WaylandKeyboard::sendPaste(std::function<void(bool)> done) {
    m_waiting.push_back(std::move(done));
    next();
}

void WaylandKeyboard::next() {
    if (m_typing || m_waiting.empty()) return;
    m_typing = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_sent = 0;
    m_allWent = isUsable();
    if (!m_allWent) {
        typed(false);
        return;
    }
    // XWayland windows read a new keymap slowly: the first paste waits for it, from a timer.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        m_keymapAt + kKeymapSettle - std::chrono::steady_clock::now());
    m_timer.start(int(std::max<std::chrono::milliseconds::rep>(0, left.count())));
}

void WaylandKeyboard::step() {
    if (!m_typing) return;
    if (m_answer != 0) {
        awaitAnswer();
        return;
    }
    while (m_sent < m_steps.size() && m_allWent) {
        const KeyStep& current = m_steps[m_sent];
        m_allWent = key(current);
        ++m_sent;
        // The key held a few milliseconds, from a timer: the event loop runs meanwhile.
        if (m_allWent && current.pauseMs > 0 && m_sent < m_steps.size()) {
            m_timer.start(current.pauseMs);
            return;
        }
    }
    // Released whatever happened above, so no key stays down.
    for (const KeyStep& release : releasesOwed(m_steps, m_sent)) key(release);
    m_sent = m_steps.size();
    m_answer = m_connection->syncLater();
    m_answerAskedAt = std::chrono::steady_clock::now();
    awaitAnswer();
}

void WaylandKeyboard::awaitAnswer() {
    // Read from the socket's notifier too; looking here as well ends the wait at once.
    const bool readable = m_connection->dispatchFor(std::chrono::milliseconds(0));
    if (m_connection->synced(m_answer)) {
        typed(m_allWent && !m_connection->isBroken());
        return;
    }
    if (!readable || m_connection->isBroken() ||
        std::chrono::steady_clock::now() - m_answerAskedAt >= kAnswerLimit) {
        typed(false);
        return;
    }
    m_timer.start(kAnswerPollMs);
}

void WaylandKeyboard::typed(bool sent) {
    m_timer.stop();
    m_answer = 0;
    // A compositor that is gone or refused the keys will not take the next paste either.
    if (!sent) m_failed = true;
    const auto done = std::exchange(m_typing, nullptr);
    // The next one from the event loop, after this answer.
    if (!m_waiting.empty()) QTimer::singleShot(0, &m_timer, [this] { next(); });
    done(sent);
}

bool WaylandKeyboard::key(const KeyStep& step) {
    const xkb_keycode_t code = step.key.evdev + kEvdevOffset;
    zwp_virtual_keyboard_v1_key(
        m_keyboard, nowMs(), step.key.evdev,
        step.press ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    xkb_state_update_key(m_state.get(), code, step.press ? XKB_KEY_DOWN : XKB_KEY_UP);
    zwp_virtual_keyboard_v1_modifiers(
        m_keyboard, xkb_state_serialize_mods(m_state.get(), XKB_STATE_MODS_DEPRESSED),
        xkb_state_serialize_mods(m_state.get(), XKB_STATE_MODS_LATCHED),
        xkb_state_serialize_mods(m_state.get(), XKB_STATE_MODS_LOCKED),
        xkb_state_serialize_layout(m_state.get(), XKB_STATE_LAYOUT_EFFECTIVE));
    return wl_display_flush(m_connection->display()) >= 0;
}

}  // namespace desktop

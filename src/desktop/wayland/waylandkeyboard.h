// SPDX-License-Identifier: MIT
#pragma once

#include <QSocketNotifier>
#include <chrono>
#include <memory>

struct wl_display;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace desktop {

/**
 * The paste keys through a virtual keyboard (zwp_virtual_keyboard_v1, offered by wlroots
 * compositors), on a Wayland connection of its own: Qt 6.4 lends none of its own. One
 * keyboard for the whole run, with a keymap of ours uploaded when it is made. The keys go to
 * whichever window has the keyboard focus.
 */
class WaylandKeyboard final {
  public:
    /** The keyboard, or nothing when the compositor offers none or cannot be reached. */
    static std::unique_ptr<WaylandKeyboard> open();
    ~WaylandKeyboard();
    WaylandKeyboard(const WaylandKeyboard&) = delete;
    WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

    /**
     * Sends Shift+Insert (it pastes in terminals as in editors). Waits first, briefly, when
     * the keymap went up less than 200 ms ago: XWayland windows read a new keymap slowly.
     * False when the compositor is gone or refused the keys.
     */
    bool sendPaste();

  private:
    WaylandKeyboard() = default;
    bool key(unsigned code, bool down, unsigned modifiers);

    wl_display* m_display = nullptr;
    wl_seat* m_seat = nullptr;
    zwp_virtual_keyboard_manager_v1* m_manager = nullptr;
    zwp_virtual_keyboard_v1* m_keyboard = nullptr;
    std::chrono::steady_clock::time_point m_keymapAt;
    std::unique_ptr<QSocketNotifier> m_events;
};

}  // namespace desktop

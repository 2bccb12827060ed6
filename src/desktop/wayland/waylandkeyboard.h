// SPDX-License-Identifier: MIT
#pragma once

#include <QThread>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "desktop/paste/pastechord.h"
#include "desktop/paste/pastekeys.h"

struct wl_seat;
struct xkb_keymap;
struct xkb_state;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace desktop {

class WaylandConnection;

/**
 * The paste keys through a virtual keyboard (zwp_virtual_keyboard_v1, offered by wlroots
 * compositors), on a Wayland connection of its own. One keyboard for the whole run, with a
 * complete standard keymap (the default rules, "us") uploaded when it is made: GTK 3 ignores
 * a chord from a keymap that ends at Insert. The keys go to whichever window has the keyboard
 * focus. Its waits (the keymap settling, the key held, the compositor's answer) are timer
 * steps of the event loop; pastes asked for meanwhile follow in order.
 */
class WaylandKeyboard final : public PasteKeys {
  public:
    /** The keyboard, or nothing when the compositor offers none or cannot be reached, or no
        keymap could be compiled. It waits for the compositor: from any thread. */
    static std::unique_ptr<WaylandKeyboard> open();
    /** Hands the keyboard's timer to thread, where it is used from then on; called on the
        thread that opened it. */
    void moveToThread(QThread* thread);
    /** Reads the compositor's events from the calling thread's event loop from now on. */
    void watch();
    ~WaylandKeyboard() override;
    WaylandKeyboard(const WaylandKeyboard&) = delete;
    WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

    bool isUsable() const override;
    /** Types the chord and answers from the event loop once the compositor took it. */
    void sendPaste(std::function<void(bool)> done) override;

  private:
    struct KeymapDeleter {
        void operator()(xkb_keymap* keymap) const;
    };
    struct StateDeleter {
        void operator()(xkb_state* state) const;
    };
    WaylandKeyboard();
    /** Compiles the keymap, finds the chord's keys in it and uploads it. */
    bool uploadKeymap();
    /** Starts the next waiting paste when none is being typed. */
    void next();
    void step();
    /** Every key went or one failed: waits for the compositor's answer, then answers. */
    void awaitAnswer();
    void typed(bool sent);
    bool key(const KeyStep& step);

    std::unique_ptr<WaylandConnection> m_connection;
    wl_seat* m_seat = nullptr;
    zwp_virtual_keyboard_manager_v1* m_manager = nullptr;
    zwp_virtual_keyboard_v1* m_keyboard = nullptr;
    std::unique_ptr<xkb_keymap, KeymapDeleter> m_keymap;
    // Our keyboard's own modifiers as the compositor is told them with every key.
    std::unique_ptr<xkb_state, StateDeleter> m_state;
    // The chord's steps with each key's keycode in our keymap (evdev numbering).
    std::vector<KeyStep> m_steps;
    std::chrono::steady_clock::time_point m_keymapAt;
    bool m_failed = false;

    // The paste being typed: the steps sent so far, whether all went, the answer awaited.
    std::deque<std::function<void(bool)>> m_waiting;
    std::function<void(bool)> m_typing;
    std::size_t m_sent = 0;
    bool m_allWent = true;
    std::uint64_t m_answer = 0;
    std::chrono::steady_clock::time_point m_answerAskedAt;
    QTimer m_timer;
};

}  // namespace desktop

// SPDX-License-Identifier: MIT
#include "desktop/wayland/waylandconnection.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>

namespace desktop {

namespace {

using Clock = std::chrono::steady_clock;

// An answer that comes after its wait gave up lands here.
bool g_lateSync = false;

void onSynced(void* data, wl_callback* callback, std::uint32_t) {
    *static_cast<bool*>(data) = true;
    wl_callback_destroy(callback);
}

const wl_callback_listener kSyncListener = {onSynced};

void onSyncedLater(void* data, wl_callback* callback, std::uint32_t) {
    ++*static_cast<std::uint64_t*>(data);
    wl_callback_destroy(callback);
}

const wl_callback_listener kLaterListener = {onSyncedLater};

// Clamped at zero because poll() takes a negative timeout as a wait without end. With 0.4 ms left
// the cast also gives 0, so the caller polls without waiting.
std::chrono::milliseconds leftUntil(Clock::time_point deadline) {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

}  // namespace

void WaylandConnection::globalAdded(void* data, wl_registry*, std::uint32_t name,
                                    const char* interface, std::uint32_t version) {
    static_cast<WaylandConnection*>(data)->m_globals.push_back({name, interface, version});
}

void WaylandConnection::globalRemoved(void* data, wl_registry*, std::uint32_t name) {
    auto& globals = static_cast<WaylandConnection*>(data)->m_globals;
    globals.erase(std::remove_if(globals.begin(), globals.end(),
                                 [name](const Global& global) { return global.name == name; }),
                  globals.end());
}

std::unique_ptr<WaylandConnection> WaylandConnection::open(std::chrono::milliseconds timeout) {
    // Static because libwayland keeps the pointer to the listener, not a copy.
    static const wl_registry_listener listener = {globalAdded, globalRemoved};
    std::unique_ptr<WaylandConnection> self(new WaylandConnection);
    self->m_display = wl_display_connect(nullptr);
    if (!self->m_display) return nullptr;
    self->m_registry = wl_display_get_registry(self->m_display);
    wl_registry_add_listener(self->m_registry, &listener, self.get());
    // The compositor announces its globals before it answers this sync, so m_globals is filled by
    // the time bind() looks through it.
    if (!self->sync(timeout)) return nullptr;
    return self;
}

WaylandConnection::~WaylandConnection() {
    // The notifier goes first, since it watches the descriptor that the disconnect closes.
    m_events.reset();
    if (!m_display) return;
    if (m_registry) wl_registry_destroy(m_registry);
    // Disconnecting does not send what is still buffered, such as the destroy requests just made.
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

void* WaylandConnection::bind(const wl_interface& interface, std::uint32_t maxVersion) {
    for (const Global& global : m_globals) {
        if (global.interface == interface.name) {
            // Asking for more than the compositor announced is a protocol error that ends the
            // connection: announced 7 with maxVersion 1 binds 1, announced 1 with maxVersion 3
            // also binds 1.
            return wl_registry_bind(m_registry, global.name, &interface,
                                    std::min(global.version, maxVersion));
        }
    }
    return nullptr;
}

bool WaylandConnection::dispatchFor(std::chrono::milliseconds timeout) {
    // Reading may only be prepared while the queue is empty, so events already queued are handled
    // first. From here on each path must either read or cancel.
    while (wl_display_prepare_read(m_display) != 0)
        if (wl_display_dispatch_pending(m_display) < 0) return false;
    // EAGAIN means the socket is full for now: the rest stays buffered for a later flush, and the
    // connection still works.
    if (wl_display_flush(m_display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(m_display);
        return false;
    }
    pollfd events{wl_display_get_fd(m_display), POLLIN, 0};
    // One wait only: the first events to arrive end it, even well before timeout, which is why
    // sync() calls this in a loop.
    if (poll(&events, 1, static_cast<int>(timeout.count())) > 0) {
        if (wl_display_read_events(m_display) < 0) return false;
    } else {
        wl_display_cancel_read(m_display);
    }
    return wl_display_dispatch_pending(m_display) >= 0;
}

bool WaylandConnection::sync(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    bool synced = false;
    wl_callback* callback = wl_display_sync(m_display);
    wl_callback_add_listener(callback, &kSyncListener, &synced);
    while (!synced) {
        // Other events may come first: if some arrive 300 ms into a 1000 ms timeout, the next
        // round waits at most 700.
        if (!dispatchFor(leftUntil(deadline)) || Clock::now() >= deadline) break;
    }
    // A callback left unanswered must not write into this frame later.
    if (!synced) wl_callback_set_user_data(callback, &g_lateSync);
    return synced;
}

std::uint64_t WaylandConnection::syncLater() {
    wl_callback* callback = wl_display_sync(m_display);
    wl_callback_add_listener(callback, &kLaterListener, &m_syncsAnswered);
    wl_display_flush(m_display);
    // Numbers start at 1, so a caller can keep 0 for "nothing asked".
    return ++m_syncsAsked;
}

void WaylandConnection::watch() {
    if (m_events) return;
    m_events =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(m_display), QSocketNotifier::Read);
    QObject::connect(m_events.get(), &QSocketNotifier::activated, m_events.get(), [this] {
        // A broken socket can stay readable and would fire the notifier over and over.
        if (!dispatchFor(std::chrono::milliseconds(0))) m_events->setEnabled(false);
    });
}

bool WaylandConnection::isBroken() const {
    return wl_display_get_error(m_display) != 0;
}

}  // namespace desktop

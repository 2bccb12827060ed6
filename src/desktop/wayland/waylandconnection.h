// SPDX-License-Identifier: MIT
#pragma once

#include <QSocketNotifier>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct wl_display;
struct wl_interface;
struct wl_registry;

namespace desktop {

/**
 * A Wayland connection of our own to the compositor Qt uses (Qt 6.4 lends none of its own),
 * with the compositor's list of globals. The owner binds what it needs, keeps the events
 * read with watch(), and destroys what it bound before the connection goes.
 */
class WaylandConnection final {
  public:
    /** Connected and listed, or nothing when the compositor cannot be reached in time. */
    static std::unique_ptr<WaylandConnection> open(std::chrono::milliseconds timeout);
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* display() const { return m_display; }
    /** Binds the first global of this interface at the lower of its version and maxVersion;
        nullptr when the compositor offers none. */
    void* bind(const wl_interface& interface, std::uint32_t maxVersion);
    template <class T>
    T* bind(const wl_interface& interface, std::uint32_t maxVersion) {
        return static_cast<T*>(bind(interface, maxVersion));
    }
    /** Waits at most timeout until the compositor has handled every request sent so far;
        false on a timeout or a broken connection. */
    bool sync(std::chrono::milliseconds timeout);
    /**
     * Asks the compositor to say when it has handled every request sent so far, without
     * waiting: synced() with the number returned tells, once the answer was read (watch()).
     */
    std::uint64_t syncLater();
    /** Whether the compositor answered the syncLater() that returned request. */
    bool synced(std::uint64_t request) const { return m_syncsAnswered >= request; }
    /** Reads and handles events for at most timeout; false when the connection broke. */
    bool dispatchFor(std::chrono::milliseconds timeout);
    /**
     * Reads the compositor's events as they come, from Qt's event loop: a connection left
     * unread fills its socket, and a compositor that went away shows at once.
     */
    void watch();
    /** The compositor ended the connection or refused a request. */
    bool isBroken() const;

  private:
    struct Global {
        std::uint32_t name = 0;
        std::string interface;
        std::uint32_t version = 0;
    };
    WaylandConnection() = default;
    static void globalAdded(void* data, wl_registry* registry, std::uint32_t name,
                            const char* interface, std::uint32_t version);
    static void globalRemoved(void* data, wl_registry* registry, std::uint32_t name);

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    std::vector<Global> m_globals;
    std::unique_ptr<QSocketNotifier> m_events;
    // Answers come in the order asked.
    std::uint64_t m_syncsAsked = 0;
    std::uint64_t m_syncsAnswered = 0;
};

}  // namespace desktop

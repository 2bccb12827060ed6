// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "desktop/paste/pasteplan.h"

struct wl_seat;
struct zwlr_foreign_toplevel_manager_v1;

namespace desktop {

class WaylandConnection;

/**
 * Other programs' windows with their titles, as wlroots compositors tell of them
 * (zwlr_foreign_toplevel_manager_v1), on a Wayland connection of its own. Kept current by
 * reading the compositor's events as they come.
 */
class WaylandToplevels final {
  public:
    struct Toplevel;
    struct Owner;

    /** The list, or nothing when the compositor offers none or cannot be reached. It waits
        for the compositor: from any thread. */
    static std::unique_ptr<WaylandToplevels> open();
    /** Keeps the list current from the calling thread's event loop from now on. */
    void watch();
    ~WaylandToplevels();
    WaylandToplevels(const WaylandToplevels&) = delete;
    WaylandToplevels& operator=(const WaylandToplevels&) = delete;

    /**
     * The window whose title begins with prefix (compared as typed) that was activated most
     * recently, else the first such one told of, never one whose app_id is ownAppId or whose
     * title is one of ownTitles; from what the compositor has told so far, without waiting.
     */
    std::optional<WindowId> findTitled(const QString& prefix, const QString& ownAppId,
                                       const std::vector<QString>& ownTitles);

    /**
     * The window active now, if it is another program's (not ownAppId, no title of
     * ownTitles), from what the compositor has told so far, without waiting.
     */
    std::optional<WindowId> activeWindow(const QString& ownAppId,
                                         const std::vector<QString>& ownTitles);
    /** What the compositor last said of a window, its events read first without waiting. */
    enum class State { Active, Inactive, Gone };
    State stateOf(WindowId window);
    /** Asks the compositor to activate the window; nothing when it is gone. */
    void activate(WindowId window);

  private:
    WaylandToplevels() = default;
    bool isOwn(const Toplevel& toplevel, const QString& ownAppId,
               const std::vector<QString>& ownTitles) const;
    Toplevel* find(WindowId window) const;

    std::unique_ptr<WaylandConnection> m_connection;
    wl_seat* m_seat = nullptr;
    zwlr_foreign_toplevel_manager_v1* m_manager = nullptr;
    std::vector<std::unique_ptr<Toplevel>> m_toplevels;
    unsigned long m_activations = 0;
    std::unique_ptr<Owner> m_owner;
};

}  // namespace desktop

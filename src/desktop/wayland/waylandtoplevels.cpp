// SPDX-License-Identifier: MIT
#include "desktop/wayland/waylandtoplevels.h"

#include <wayland-client.h>

#include <algorithm>

#include "desktop/paste/titlesearch.h"
#include "desktop/wayland/waylandconnection.h"
#include "foreigntoplevel-client.h"

namespace desktop {

// What the manager's listener needs; it lives as long as the connection.
struct WaylandToplevels::Owner {
    // These point at members of the WaylandToplevels that owns this struct. They stay valid
    // because open() keeps that object on the heap and it can't be copied.
    std::vector<std::unique_ptr<Toplevel>>* list;
    unsigned long* activations;
    zwlr_foreign_toplevel_manager_v1** manager;
    // Counted up and never reused, so the id of a closed window finds nothing later instead of
    // naming a newer window.
    WindowId nextId = 1;
};

struct WaylandToplevels::Toplevel {
    // Owned by this entry: destroyed in onClosed, or in the destructor for windows still listed
    // then.
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    WindowId id = 0;
    std::string title;
    std::string appId;
    bool activated = false;
    /** When it last became active, counted in activations; 0: never seen active. */
    unsigned long activatedAt = 0;
    // Copied from Owner, because the handle's callbacks receive only the Toplevel as their data.
    unsigned long* activations = nullptr;
    std::vector<std::unique_ptr<Toplevel>>* list = nullptr;
};

namespace {

using Toplevel = WaylandToplevels::Toplevel;
using Owner = WaylandToplevels::Owner;

void onTitle(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
    static_cast<Toplevel*>(data)->title = title ? title : "";
}

void onAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
    static_cast<Toplevel*>(data)->appId = appId ? appId : "";
}

void onOutput(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}

// Each event carries the full set of states, so a window whose array lacks "activated" has become
// inactive. Only the change from inactive to active takes a new number: A activated gets 1, then B
// gets 2, then A again gets 3, while a repeated event for an active window leaves its number
// alone.
void onState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
    auto* toplevel = static_cast<Toplevel*>(data);
    bool activated = false;
    const auto* state = static_cast<const uint32_t*>(states->data);
    // The array's size is in bytes: 8 bytes hold two states.
    for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
        activated = activated || state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
    if (activated && !toplevel->activated) toplevel->activatedAt = ++*toplevel->activations;
    toplevel->activated = activated;
}

// Nothing to commit here, as the callbacks above store each change when it arrives.
void onDone(void*, zwlr_foreign_toplevel_handle_v1*) {}

// Erasing the entry frees the Toplevel, so a pointer to it must not be kept across anything that
// dispatches events.
void onClosed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
    auto* toplevel = static_cast<Toplevel*>(data);
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
    auto& list = *toplevel->list;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [toplevel](const auto& t) { return t.get() == toplevel; }),
               list.end());
}

// Filled by position, in the protocol's event order; the two onOutput entries take output enter
// and output leave.
const zwlr_foreign_toplevel_handle_v1_listener kToplevelListener = {
    onTitle, onAppId, onOutput, onOutput, onState, onDone, onClosed};

void onToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                zwlr_foreign_toplevel_handle_v1* handle) {
    auto* owner = static_cast<Owner*>(data);
    auto toplevel = std::make_unique<Toplevel>();
    toplevel->handle = handle;
    toplevel->id = owner->nextId++;
    toplevel->activations = owner->activations;
    toplevel->list = owner->list;
    // The listener gets the Toplevel's own address, which stays the same when the vector grows,
    // since the vector holds only pointers. It is attached before returning to the dispatcher, so
    // the title and state events that follow find it.
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kToplevelListener, toplevel.get());
    owner->list->push_back(std::move(toplevel));
}

// Clears m_manager through the owner, so that the destructor does not destroy the manager a second
// time.
void onFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager) {
    zwlr_foreign_toplevel_manager_v1_destroy(manager);
    *static_cast<Owner*>(data)->manager = nullptr;
}

const zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {onToplevel, onFinished};

}  // namespace

// Every early return drops self, whose destructor releases whatever was bound by then.
std::unique_ptr<WaylandToplevels> WaylandToplevels::open() {
    constexpr auto kListed = std::chrono::milliseconds(1000);
    std::unique_ptr<WaylandToplevels> self(new WaylandToplevels);
    self->m_connection = WaylandConnection::open(kListed);
    if (!self->m_connection) return nullptr;
    WaylandConnection& connection = *self->m_connection;
    self->m_seat = connection.bind<wl_seat>(wl_seat_interface, 1);
    self->m_manager = connection.bind<zwlr_foreign_toplevel_manager_v1>(
        zwlr_foreign_toplevel_manager_v1_interface, 2);
    if (!self->m_seat || !self->m_manager) return nullptr;
    self->m_owner =
        std::make_unique<Owner>(Owner{&self->m_toplevels, &self->m_activations, &self->m_manager});
    // Attached before the sync, during which the compositor's first events are read; without a
    // listener the windows it announces would be lost.
    zwlr_foreign_toplevel_manager_v1_add_listener(self->m_manager, &kManagerListener,
                                                  self->m_owner.get());
    if (!connection.sync(kListed)) return nullptr;
    return self;
}

void WaylandToplevels::watch() {
    m_connection->watch();
}

// The proxies belong to the connection, so they go first; m_connection is released only after this
// body has run. It is null when open() could not connect, and then nothing else was made.
WaylandToplevels::~WaylandToplevels() {
    if (!m_connection) return;
    for (const auto& toplevel : m_toplevels)
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
    m_toplevels.clear();
    if (m_manager) zwlr_foreign_toplevel_manager_v1_destroy(m_manager);
    if (m_seat) wl_seat_destroy(m_seat);
}

std::optional<WindowId> WaylandToplevels::findTitled(const QString& prefix, const QString& ownAppId,
                                                     const std::vector<QString>& ownTitles) {
    // The events are read as they come; this takes those still in the socket.
    m_connection->dispatchFor(std::chrono::milliseconds(0));
    // Filled in the order the compositor announced the windows, with activatedAt 0 for those never
    // seen active.
    std::vector<ListedToplevel> listed;
    for (const auto& toplevel : m_toplevels)
        listed.push_back({toplevel->id, toplevel->title, toplevel->appId, toplevel->activatedAt});
    return topmostListedTitled(listed, prefix, ownAppId, ownTitles);
}

bool WaylandToplevels::isOwn(const Toplevel& toplevel, const QString& ownAppId,
                             const std::vector<QString>& ownTitles) const {
    const QString title = QString::fromStdString(toplevel.title);
    // An empty ownAppId is skipped, as it would otherwise match every window that has not told its
    // app id. Titles must match whole, not by prefix.
    return (!ownAppId.isEmpty() && QString::fromStdString(toplevel.appId) == ownAppId) ||
           std::find(ownTitles.begin(), ownTitles.end(), title) != ownTitles.end();
}

WaylandToplevels::Toplevel* WaylandToplevels::find(WindowId window) const {
    for (const auto& toplevel : m_toplevels)
        if (toplevel->id == window) return toplevel.get();
    return nullptr;
}

// When the only active window is our own, the answer is nothing, not the window that was active
// before it.
std::optional<WindowId> WaylandToplevels::activeWindow(const QString& ownAppId,
                                                       const std::vector<QString>& ownTitles) {
    m_connection->dispatchFor(std::chrono::milliseconds(0));
    for (const auto& toplevel : m_toplevels)
        if (toplevel->activated && !isOwn(*toplevel, ownAppId, ownTitles)) return toplevel->id;
    return std::nullopt;
}

WaylandToplevels::State WaylandToplevels::stateOf(WindowId window) {
    m_connection->dispatchFor(std::chrono::milliseconds(0));
    // Looked up after the dispatch, which may have erased the window.
    const Toplevel* toplevel = find(window);
    if (!toplevel) return State::Gone;
    return toplevel->activated ? State::Active : State::Inactive;
}

void WaylandToplevels::activate(WindowId window) {
    if (Toplevel* toplevel = find(window)) {
        // Only a request: whether the window became active shows later, through stateOf(). The
        // dispatch after it may erase the entry, so toplevel is not used again.
        zwlr_foreign_toplevel_handle_v1_activate(toplevel->handle, m_seat);
        m_connection->dispatchFor(std::chrono::milliseconds(0));  // sends it
    }
}

}  // namespace desktop

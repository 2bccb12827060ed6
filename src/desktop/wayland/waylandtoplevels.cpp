// SPDX-License-Identifier: MIT
#include "desktop/wayland/waylandtoplevels.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "desktop/titlesearch.h"
#include "foreigntoplevel-client.h"

namespace desktop {

// What the manager's listener needs; it lives as long as the connection.
struct WaylandToplevels::Owner {
    std::vector<std::unique_ptr<Toplevel>>* list;
    unsigned long* activations;
    zwlr_foreign_toplevel_manager_v1** manager;
    WindowId nextId = 1;
};

struct WaylandToplevels::Toplevel {
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    WindowId id = 0;
    std::string title;
    std::string appId;
    bool activated = false;
    /** When it last became active, counted in activations; 0: never seen active. */
    unsigned long activatedAt = 0;
    unsigned long* activations = nullptr;
    std::vector<std::unique_ptr<Toplevel>>* list = nullptr;
};

namespace {

using Toplevel = WaylandToplevels::Toplevel;
using Owner = WaylandToplevels::Owner;
using Clock = std::chrono::steady_clock;

void onTitle(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
    static_cast<Toplevel*>(data)->title = title ? title : "";
}

void onAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
    static_cast<Toplevel*>(data)->appId = appId ? appId : "";
}

void onOutput(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}

void onState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
    auto* toplevel = static_cast<Toplevel*>(data);
    bool activated = false;
    const auto* state = static_cast<const uint32_t*>(states->data);
    for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
        activated = activated || state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
    if (activated && !toplevel->activated) toplevel->activatedAt = ++*toplevel->activations;
    toplevel->activated = activated;
}

void onDone(void*, zwlr_foreign_toplevel_handle_v1*) {}

void onClosed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
    auto* toplevel = static_cast<Toplevel*>(data);
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
    auto& list = *toplevel->list;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [toplevel](const auto& t) { return t.get() == toplevel; }),
               list.end());
}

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
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kToplevelListener, toplevel.get());
    owner->list->push_back(std::move(toplevel));
}

void onFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager) {
    zwlr_foreign_toplevel_manager_v1_destroy(manager);
    *static_cast<Owner*>(data)->manager = nullptr;
}

const zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {onToplevel, onFinished};

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager = nullptr;
};

void globalAdded(void* data, wl_registry* registry, uint32_t name, const char* interface,
                 uint32_t version) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat) {
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0 &&
               !globals->manager) {
        globals->manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
            registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, 2u)));
    }
}

void globalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {globalAdded, globalRemoved};

// An answer that comes after its wait gave up lands here.
bool g_lateSync = false;

void onSynced(void* data, wl_callback* callback, uint32_t) {
    *static_cast<bool*>(data) = true;
    wl_callback_destroy(callback);
}

const wl_callback_listener kSyncListener = {onSynced};

std::chrono::milliseconds leftUntil(Clock::time_point deadline) {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

}  // namespace

std::unique_ptr<WaylandToplevels> WaylandToplevels::open() {
    constexpr auto kListed = std::chrono::milliseconds(1000);
    std::unique_ptr<WaylandToplevels> self(new WaylandToplevels);
    self->m_display = wl_display_connect(nullptr);
    if (!self->m_display) return nullptr;
    Globals globals;
    wl_registry* registry = wl_display_get_registry(self->m_display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    const bool listed = self->sync(kListed);
    wl_registry_destroy(registry);
    self->m_seat = globals.seat;
    self->m_manager = globals.manager;
    if (!listed || !globals.seat || !globals.manager) return nullptr;
    self->m_owner =
        std::make_unique<Owner>(Owner{&self->m_toplevels, &self->m_activations, &self->m_manager});
    zwlr_foreign_toplevel_manager_v1_add_listener(self->m_manager, &kManagerListener,
                                                  self->m_owner.get());
    if (!self->sync(kListed)) return nullptr;
    WaylandToplevels* raw = self.get();
    raw->m_events =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(raw->m_display), QSocketNotifier::Read);
    QObject::connect(raw->m_events.get(), &QSocketNotifier::activated, [raw] {
        if (!raw->dispatchFor(std::chrono::milliseconds(0))) raw->m_events->setEnabled(false);
    });
    return self;
}

WaylandToplevels::~WaylandToplevels() {
    m_events.reset();
    if (!m_display) return;
    for (const auto& toplevel : m_toplevels)
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
    m_toplevels.clear();
    if (m_manager) zwlr_foreign_toplevel_manager_v1_destroy(m_manager);
    if (m_seat) wl_seat_destroy(m_seat);
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

bool WaylandToplevels::dispatchFor(std::chrono::milliseconds timeout) {
    while (wl_display_prepare_read(m_display) != 0)
        if (wl_display_dispatch_pending(m_display) < 0) return false;
    if (wl_display_flush(m_display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(m_display);
        return false;
    }
    pollfd events{wl_display_get_fd(m_display), POLLIN, 0};
    if (poll(&events, 1, static_cast<int>(timeout.count())) > 0) {
        if (wl_display_read_events(m_display) < 0) return false;
    } else {
        wl_display_cancel_read(m_display);
    }
    return wl_display_dispatch_pending(m_display) >= 0;
}

bool WaylandToplevels::sync(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    bool synced = false;
    wl_callback* callback = wl_display_sync(m_display);
    wl_callback_add_listener(callback, &kSyncListener, &synced);
    while (!synced) {
        if (!dispatchFor(leftUntil(deadline)) || Clock::now() >= deadline) break;
    }
    // A callback left unanswered must not write into this frame later.
    if (!synced) wl_callback_set_user_data(callback, &g_lateSync);
    return synced;
}

WaylandToplevels::Activation WaylandToplevels::activateTitled(const QString& prefix,
                                                              const QString& ownAppId,
                                                              const std::vector<QString>& ownTitles,
                                                              std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    sync(leftUntil(deadline));  // titles and states as they are now

    // Never-active windows at the bottom, the first told of highest among them; above them
    // the active ones in the order they became active.
    std::vector<const Toplevel*> order;
    for (const auto& toplevel : m_toplevels) order.push_back(toplevel.get());
    std::stable_sort(order.begin(), order.end(), [](const Toplevel* a, const Toplevel* b) {
        if (a->activatedAt != b->activatedAt) return a->activatedAt < b->activatedAt;
        return a->id > b->id;
    });
    std::vector<ClientTitle> bottomToTop;
    std::vector<WindowId> own;
    for (const Toplevel* toplevel : order) {
        ClientTitle client;
        client.id = toplevel->id;
        client.netWmName = toplevel->title;
        bottomToTop.push_back(client);
        const QString title = QString::fromStdString(toplevel->title);
        if ((!ownAppId.isEmpty() && QString::fromStdString(toplevel->appId) == ownAppId) ||
            std::find(ownTitles.begin(), ownTitles.end(), title) != ownTitles.end())
            own.push_back(toplevel->id);
    }
    const auto chosen = topmostTitled(bottomToTop, prefix, own);
    if (!chosen) return Activation::NotFound;

    const auto find = [this, id = *chosen]() -> Toplevel* {
        for (const auto& toplevel : m_toplevels)
            if (toplevel->id == id) return toplevel.get();
        return nullptr;
    };
    zwlr_foreign_toplevel_handle_v1_activate(find()->handle, m_seat);
    while (true) {
        const Toplevel* target = find();
        if (!target) return Activation::NotActivated;  // closed meanwhile
        if (target->activated) return Activation::Activated;
        if (Clock::now() >= deadline || !dispatchFor(leftUntil(deadline)))
            return Activation::NotActivated;
    }
}

}  // namespace desktop

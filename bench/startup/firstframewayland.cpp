// SPDX-License-Identifier: MIT
// Start-up benchmark on a Wayland compositor with the foreign-toplevel list (sway): time from
// starting a program to its window titled TITLE being listed, which the compositor does once
// the window has shown its first frame. Prints each run's time in milliseconds, one a line,
// then the median when there was more than one.
//   startup_wayland_bench PROGRAM TITLE [RUNS]
// Needs WAYLAND_DISPLAY; run-startup-wayland.sh starts a private headless sway and runs it
// on a session bus without a portal and on fresh ones whose portal must first be started.
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foreigntoplevel-client.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Listing {
    std::string wanted;
    // Counts the runs; only a window that appeared during this one counts.
    int run = 0;
    bool seen = false;
};

struct Handle {
    Listing* listing = nullptr;
    int run = 0;
    std::string title;
};

void onTitle(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
    static_cast<Handle*>(data)->title = title ? title : "";
}
void onAppId(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
void onOutput(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void onState(void*, zwlr_foreign_toplevel_handle_v1*, wl_array*) {}
void onDone(void* data, zwlr_foreign_toplevel_handle_v1*) {
    auto* handle = static_cast<Handle*>(data);
    if (handle->run == handle->listing->run && handle->title == handle->listing->wanted)
        handle->listing->seen = true;
}
void onClosed(void* data, zwlr_foreign_toplevel_handle_v1* toplevel) {
    zwlr_foreign_toplevel_handle_v1_destroy(toplevel);
    delete static_cast<Handle*>(data);
}
const zwlr_foreign_toplevel_handle_v1_listener kHandleListener = {
    onTitle, onAppId, onOutput, onOutput, onState, onDone, onClosed};

void onToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                zwlr_foreign_toplevel_handle_v1* toplevel) {
    auto* listing = static_cast<Listing*>(data);
    auto* handle = new Handle{listing, listing->run, {}};
    zwlr_foreign_toplevel_handle_v1_add_listener(toplevel, &kHandleListener, handle);
}
void onFinished(void*, zwlr_foreign_toplevel_manager_v1*) {}
const zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {onToplevel, onFinished};

zwlr_foreign_toplevel_manager_v1* g_manager = nullptr;

void onGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0)
        g_manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface, 1));
}
void onGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};

// Reads the compositor's events for at most the time left.
void dispatchFor(wl_display* display, std::chrono::milliseconds wait) {
    while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
    wl_display_flush(display);
    pollfd events{wl_display_get_fd(display), POLLIN, 0};
    if (poll(&events, 1, int(wait.count())) > 0)
        wl_display_read_events(display);
    else
        wl_display_cancel_read(display);
    wl_display_dispatch_pending(display);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(q * double(values.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PROGRAM TITLE [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup_wayland_bench: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, nullptr);
    wl_display_roundtrip(display);
    if (!g_manager) {
        std::fprintf(stderr, "startup_wayland_bench: the compositor lists no toplevels\n");
        return 1;
    }
    Listing listing{argv[2]};
    zwlr_foreign_toplevel_manager_v1_add_listener(g_manager, &kManagerListener, &listing);
    wl_display_roundtrip(display);

    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        listing.seen = false;
        ++listing.run;
        char* args[] = {argv[1], nullptr};
        const Clock::time_point t0 = Clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[1], nullptr, nullptr, args, environ) != 0) return 1;
        while (!listing.seen && Clock::now() - t0 < std::chrono::seconds(20))
            dispatchFor(display, std::chrono::milliseconds(1));
        const double took = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        // Ended as at logout, after its start-up has finished, so no stale lock is left.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!listing.seen) {
            std::fprintf(stderr, "startup_wayland_bench: %s showed no window\n", argv[1]);
            return 1;
        }
        std::printf("%.1f\n", took);
        ms.push_back(took);
    }
    if (runs > 1)
        std::printf("start to first frame: median %.1f ms (quartiles %.1f-%.1f), %d runs\n",
                    median(ms), quantile(ms, 0.25), quantile(ms, 0.75), runs);
    wl_display_disconnect(display);
    return 0;
}

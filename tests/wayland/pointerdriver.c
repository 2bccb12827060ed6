// SPDX-License-Identifier: MIT
// The pointer of the Wayland tests: a virtual pointer on the compositor's default seat,
// driven by commands on standard input, one a line:
//   move X Y            moves to X, Y in output coordinates
//   press [BUTTON]      presses an evdev button (default the left one, 272)
//   release [BUTTON]    releases it
//   quit
// It prints "ready WIDTH HEIGHT" once the pointer exists, then "ok" once the compositor
// has handled each command (a round trip), or "error ..." for a line it cannot do.
#include <linux/input-event-codes.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "virtualpointer-client.h"

struct state {
    struct wl_output* output;
    struct zwlr_virtual_pointer_manager_v1* manager;
    int32_t width;
    int32_t height;
};

static void global_added(void* data, struct wl_registry* registry, uint32_t name,
                         const char* interface, uint32_t version) {
    struct state* s = data;
    (void)version;
    if (strcmp(interface, wl_output_interface.name) == 0 && !s->output) {
        s->output = wl_registry_bind(registry, name, &wl_output_interface, 1);
    } else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        s->manager =
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    }
}

static void global_removed(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registry_listener = {.global = global_added,
                                                              .global_remove = global_removed};

static void output_geometry(void* data, struct wl_output* output, int32_t x, int32_t y,
                            int32_t mm_width, int32_t mm_height, int32_t subpixel, const char* make,
                            const char* model, int32_t transform) {
    (void)data, (void)output, (void)x, (void)y, (void)mm_width, (void)mm_height;
    (void)subpixel, (void)make, (void)model, (void)transform;
}

static void output_mode(void* data, struct wl_output* output, uint32_t flags, int32_t width,
                        int32_t height, int32_t refresh) {
    struct state* s = data;
    (void)output, (void)refresh;
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        s->width = width;
        s->height = height;
    }
}

// Bound at version 1: geometry and mode are all it sends.
static const struct wl_output_listener output_listener = {.geometry = output_geometry,
                                                          .mode = output_mode};

static uint32_t now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

int main(void) {
    struct state s = {0};
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        printf("error cannot connect to the compositor\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &s);
    wl_display_roundtrip(display);
    if (!s.manager || !s.output) {
        printf("error the compositor offers no virtual pointer or no output\n");
        return 1;
    }
    wl_output_add_listener(s.output, &output_listener, &s);
    wl_display_roundtrip(display);
    struct zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(s.manager, NULL);
    if (wl_display_roundtrip(display) < 0 || s.width <= 0 || s.height <= 0) {
        printf("error no pointer or no output size\n");
        return 1;
    }
    printf("ready %d %d\n", s.width, s.height);
    fflush(stdout);

    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        int x = 0, y = 0;
        unsigned button = BTN_LEFT;
        char verb[16] = "";
        const int fields = sscanf(line, "%15s %d %d", verb, &x, &y);
        if (fields >= 1 && strcmp(verb, "quit") == 0) break;
        if (fields == 3 && strcmp(verb, "move") == 0 && x >= 0 && y >= 0 && x < s.width &&
            y < s.height) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)x, (uint32_t)y,
                                                    (uint32_t)s.width, (uint32_t)s.height);
        } else if (fields >= 1 && (strcmp(verb, "press") == 0 || strcmp(verb, "release") == 0)) {
            if (fields >= 2) button = (unsigned)x;
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), button,
                                           strcmp(verb, "press") == 0
                                               ? WL_POINTER_BUTTON_STATE_PRESSED
                                               : WL_POINTER_BUTTON_STATE_RELEASED);
        } else {
            printf("error cannot do: %s", line);
            fflush(stdout);
            continue;
        }
        zwlr_virtual_pointer_v1_frame(pointer);
        if (wl_display_roundtrip(display) < 0) {
            printf("error the compositor is gone\n");
            return 1;
        }
        printf("ok\n");
        fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}

// SPDX-License-Identifier: MIT
// The pointer and keyboard of the KDE tests, through KWin's fake input (allowed to this
// program by a desktop file the session writes). Commands on standard input, one a line,
// as the Wayland tests' pointer driver takes them:
//   move X Y | press [BUTTON] | release [BUTTON] | key CODE 1|0 | quit
// It prints "ready" once it may send, then "ok" once KWin has handled each command (a round
// trip), or "error ..." for a line it cannot do.
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

#include "kwinfakeinput-client.h"

static void global_added(void* data, struct wl_registry* registry, uint32_t name,
                         const char* interface, uint32_t version) {
    struct org_kde_kwin_fake_input** input = data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        *input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static void global_removed(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registry_listener = {.global = global_added,
                                                              .global_remove = global_removed};

int main(void) {
    struct org_kde_kwin_fake_input* input = NULL;
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        printf("error cannot connect to the compositor\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &input);
    wl_display_roundtrip(display);
    if (!input) {
        printf(
            "error KWin offers no fake input (version 4) to this program: no desktop file "
            "KWin found names org_kde_kwin_fake_input in X-KDE-Wayland-Interfaces for it\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(input, "picoran tests", "the tests' pointer and keys");
    if (wl_display_roundtrip(display) < 0) {
        printf("error the compositor is gone\n");
        return 1;
    }
    printf("ready\n");
    fflush(stdout);

    unsigned held[8];
    int nheld = 0;
    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        int a = 0, b = 0;
        char verb[16] = "";
        const int fields = sscanf(line, "%15s %d %d", verb, &a, &b);
        if (fields >= 1 && strcmp(verb, "quit") == 0) break;
        if (fields == 3 && strcmp(verb, "move") == 0) {
            org_kde_kwin_fake_input_pointer_motion_absolute(input, wl_fixed_from_int(a),
                                                            wl_fixed_from_int(b));
        } else if (fields >= 1 && (strcmp(verb, "press") == 0 || strcmp(verb, "release") == 0)) {
            const unsigned button = fields >= 2 ? (unsigned)a : BTN_LEFT;
            const int down = strcmp(verb, "press") == 0;
            org_kde_kwin_fake_input_button(input, button, down ? 1 : 0);
            if (down && nheld < 8) held[nheld++] = button;
            for (int i = 0; !down && i < nheld; ++i)
                if (held[i] == button) held[i--] = held[--nheld];
        } else if (fields == 3 && strcmp(verb, "key") == 0 && a > 0) {
            org_kde_kwin_fake_input_keyboard_key(input, (uint32_t)a, b ? 1 : 0);
        } else {
            printf("error cannot do: %s", line);
            fflush(stdout);
            continue;
        }
        if (wl_display_roundtrip(display) < 0) {
            printf("error the compositor is gone\n");
            return 1;
        }
        printf("ok\n");
        fflush(stdout);
    }
    // A test that stopped mid-drag must not leave the button held for the next one.
    for (int i = 0; i < nheld; ++i) org_kde_kwin_fake_input_button(input, held[i], 0);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}

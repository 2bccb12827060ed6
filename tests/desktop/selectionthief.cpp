// SPDX-License-Identifier: MIT
// Another program taking the selections away from ours, as a clipboard manager syncing them or
// a script's selection does: it owns PRIMARY and/or CLIPBOARD with its own text and answers
// requests for it. With --fight it takes them back at once whenever it loses them.
// Prints "owned" once it holds them; ends when its standard input closes.
//   selection_thief [--primary] [--clipboard] [--fight] [--text TEXT]

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void answer(Display* display, const XSelectionRequestEvent& request, const std::string& text,
            Atom targets, Atom utf8) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = request.property != None ? request.property : request.target;
    if (request.target == targets) {
        const Atom offered[] = {targets, utf8, XA_STRING};
        XChangeProperty(display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 3);
    } else if (request.target == utf8 || request.target == XA_STRING) {
        XChangeProperty(display, request.requestor, reply.property, request.target, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                        int(text.size()));
    } else {
        reply.property = None;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
    bool primary = false, clipboard = false, fight = false;
    std::string text = "STOLEN";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--primary")) primary = true;
        if (!std::strcmp(argv[i], "--clipboard")) clipboard = true;
        if (!std::strcmp(argv[i], "--fight")) fight = true;
        if (!std::strcmp(argv[i], "--text") && i + 1 < argc) text = argv[++i];
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    std::vector<Atom> selections;
    if (primary) selections.push_back(XA_PRIMARY);
    if (clipboard) selections.push_back(XInternAtom(display, "CLIPBOARD", False));
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    for (Atom selection : selections) XSetSelectionOwner(display, selection, window, CurrentTime);
    for (Atom selection : selections) {
        if (XGetSelectionOwner(display, selection) != window) return 2;
    }
    std::puts("owned");
    std::fflush(stdout);

    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionRequest) {
                answer(display, event.xselectionrequest, text, targets, utf8);
            } else if (event.type == SelectionClear && fight) {
                XSetSelectionOwner(display, event.xselectionclear.selection, window, CurrentTime);
                XFlush(display);
            }
        }
        if (poll(fds, 2, -1) < 0) return 3;
        if (fds[1].revents) {
            char buffer[64];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) return 0;
        }
    }
}

// SPDX-License-Identifier: MIT
#include "desktop/x11/x11selections.h"

#include <QClipboard>
#include <QGuiApplication>
#include <chrono>
#include <optional>
#include <utility>

// Xlib after Qt: its macros (Bool, Status, None) would break Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include "desktop/desktop.h"
#include "desktop/x11/x11handles.h"

namespace desktop {

namespace {
using Clock = WaitClock;

constexpr QClipboard::Mode kModes[] = {QClipboard::Selection, QClipboard::Clipboard};
}  // namespace

X11Selections::X11Selections(_XDisplay* display, PasteTiming timing)
    : m_display(display),
      m_timing(timing),
      m_primary(XA_PRIMARY),
      m_clipboard(XInternAtom(display, "CLIPBOARD", False)) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr) {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        m_qtBase = setup->resource_id_base;
        m_qtMask = setup->resource_id_mask;
    }
}

bool X11Selections::heldNow(const QString& text) const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const QClipboard::Mode mode : kModes) {
        const Atom selection = mode == QClipboard::Selection ? m_primary : m_clipboard;
        if (!ownedByClient(XGetSelectionOwner(m_display, selection), m_qtBase, m_qtMask))
            return false;
        // Ours, so Qt answers from its own copy without asking the server; a selection made in
        // one of our own fields is ours too, but not the face.
        if (clipboard->text(mode) != text) return false;
    }
    return true;
}

void X11Selections::retake(const QString& text) const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const QClipboard::Mode mode : kModes) {
        const Atom selection = mode == QClipboard::Selection ? m_primary : m_clipboard;
        if (!ownedByClient(XGetSelectionOwner(m_display, selection), m_qtBase, m_qtMask) ||
            clipboard->text(mode) != text)
            setClipboardText(text, mode);
    }
}

SelectionStep X11Selections::look(const QString& text, Hold& hold) const {
    // Without Qt's connection there is no telling whose the selections are.
    if (text.isEmpty() || m_qtMask == 0) return SelectionStep::Paste;
    const bool held = heldNow(text);
    if (!held) {
        hold.heldSince.reset();
    } else if (!hold.heldSince) {
        hold.heldSince = Clock::now();
    }
    const int heldFor = hold.heldSince ? msSince(*hold.heldSince) : 0;
    const std::optional<int> sinceRetake =
        hold.retakenAt ? std::optional<int>(msSince(*hold.retakenAt)) : std::nullopt;
    const SelectionStep step =
        selectionStep(held, heldFor, sinceRetake, msSince(hold.start), m_timing);
    if (step != SelectionStep::Retake) return step;
    // Qt must hear of the loss first: the new owner's time comes with it, and a claim made
    // with an older time is ignored by the server. It hears of it in the event loop, which
    // runs before the next look.
    if (!std::exchange(hold.lossUnheard, true)) return SelectionStep::Wait;
    hold.lossUnheard = false;
    retake(text);
    hold.retakenAt = Clock::now();
    return SelectionStep::Wait;
}

}  // namespace desktop

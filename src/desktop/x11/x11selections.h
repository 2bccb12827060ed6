// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <chrono>
#include <optional>

#include "desktop/paste/pasteplan.h"

// Xlib's macros clash with Qt's names, so its header stays out of this one.
struct _XDisplay;

namespace desktop {

/**
 * Keeps the face on PRIMARY and CLIPBOARD for the paste keys. Qt's own connection owns them
 * and answers the target's requests; another program (a clipboard manager syncing the two, a
 * script's selection) may take them between the press and the release, and the keys would
 * then paste its text. This looks at the owners through our connection, which sees the
 * server's state at once, and has Qt take back what it lost.
 */
class X11Selections final {
  public:
    /** Uses the connection without owning it. */
    explicit X11Selections(_XDisplay* display, PasteTiming timing = {});

    /** Where one hold of the selections stands between two looks. */
    struct Hold {
        using Clock = std::chrono::steady_clock;
        Clock::time_point start = Clock::now();
        std::optional<Clock::time_point> retakenAt;
        std::optional<Clock::time_point> heldSince;
        // A loss was seen and the event loop has not run since: Qt has not heard of it yet.
        bool lossUnheard = false;
    };

    /**
     * One look at whether both selections are Qt's with text, taking them back where needed:
     * Paste once they stay ours, GiveUp when they could not be had (send no keys), else Wait:
     * look again after the event loop ran, which is how Qt hears of a loss.
     */
    SelectionStep look(const QString& text, Hold& hold) const;

  private:
    bool heldNow(const QString& text) const;
    void retake(const QString& text) const;

    _XDisplay* m_display;
    PasteTiming m_timing;
    unsigned long m_primary;  // atoms
    unsigned long m_clipboard;
    // The range of resource ids of Qt's connection, whose windows own our selections.
    unsigned long m_qtBase = 0;
    unsigned long m_qtMask = 0;
};

}  // namespace desktop

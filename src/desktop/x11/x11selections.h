// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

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

    /**
     * Makes sure both selections are Qt's with text, taking them back where needed and waiting,
     * bounded, until they stay ours. False when they could not be had: send no keys.
     */
    bool hold(const QString& text) const;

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

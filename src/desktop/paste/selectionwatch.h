// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>
#include <optional>

namespace desktop {

/** What became of a selection (the clipboard or the primary selection) the program set. */
enum class ClipboardHold {
    /** Still ours. */
    Held,
    /** The desktop would not take it: cancelled at once, with no other program's in its
        place (mutter before 46.1 cancels every selection of a client without the keyboard
        focus). */
    Refused,
    /** Another program set its own since. */
    Taken,
};

/**
 * Follows one selection from the program's copy on, from what the clipboard says each time it
 * changes: whether it is ours, and whether another program's content is on offer. A loss
 * soon after the copy, with nothing of another program's arriving with it, is the desktop's
 * refusal; any other loss is another program's doing. Times in milliseconds, on any steady clock.
 */
class SelectionWatch final {
  public:
    /** A cancel this soon after the copy is the desktop's answer to it. */
    static constexpr qint64 kAtOnceMs = 500;

    /** The program has just set the selection. */
    void copied(qint64 at);
    /** The clipboard changed: owned, whether it is ours now; offered, whether another
        program's content is on offer. */
    void changed(qint64 at, bool owned, bool offered);
    /** What became of the last copy; Held before any. */
    ClipboardHold hold() const;

  private:
    std::optional<qint64> m_copiedAt;
    std::optional<qint64> m_lostAt;
    bool m_owned = false;
    bool m_otherSeen = false;
};

}  // namespace desktop

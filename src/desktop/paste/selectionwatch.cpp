// SPDX-License-Identifier: MIT
#include "desktop/paste/selectionwatch.h"

namespace desktop {

void SelectionWatch::copied(qint64 at) {
    m_copiedAt = at;
    m_lostAt.reset();
    m_owned = true;
    m_otherSeen = false;
}

void SelectionWatch::changed(qint64 at, bool owned, bool offered) {
    if (!m_copiedAt) return;
    if (owned) {
        m_owned = true;
        return;
    }
    if (m_owned) {
        // The cancel itself: what is on offer then is what was there before our copy.
        m_owned = false;
        m_lostAt = at;
        return;
    }
    // A change while not ours: another program's selection arrived. Right after the loss it
    // is what took ours; later, our copy had been refused before it came.
    if (offered && m_lostAt && at - *m_lostAt <= kAtOnceMs) m_otherSeen = true;
}

ClipboardHold SelectionWatch::hold() const {
    if (!m_copiedAt || m_owned) return ClipboardHold::Held;
    if (m_lostAt && *m_lostAt - *m_copiedAt <= kAtOnceMs && !m_otherSeen)
        return ClipboardHold::Refused;
    return ClipboardHold::Taken;
}

}  // namespace desktop

// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace desktop {

/**
 * A way to type the paste chord into whichever window has the keyboard focus: a virtual
 * keyboard of the compositor's, or the RemoteDesktop portal.
 */
class PasteKeys {
  public:
    virtual ~PasteKeys() = default;

    /** Whether keys can still be sent; false once the compositor or the portal refused. */
    virtual bool isUsable() const = 0;
    /**
     * Types the chord once and then calls done with whether every key event went. done may
     * be called before this returns or much later (the desktop asking the user's consent
     * first). One paste is typed at a time: a second one waits until the first has ended, so
     * two chords never interleave. Whatever fails, no key is left down.
     */
    virtual void sendPaste(std::function<void(bool)> done) = 0;
};

}  // namespace desktop

// SPDX-License-Identifier: MIT
#pragma once

// The input method framework, where the user's faces are handed to it.
namespace desktop {

/**
 * Asks a running fcitx5 to read its quick-phrase files again, so that a file just written
 * or removed takes effect at once. Returns at once; without a session bus or with no fcitx5
 * on it nothing happens, and none is started for it.
 */
void reloadInputMethodPhrases();

}  // namespace desktop

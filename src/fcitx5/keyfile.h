// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace facecommit {

/**
 * Makes a fresh random key and writes it, mode 0600, to the key file in runtimeDir, replacing
 * any old one. The folder must be ours and closed to others, as $XDG_RUNTIME_DIR is; a
 * sandboxed program does not see it. Returns the key, or an empty string (with why in
 * *error) when there is no such folder or the file cannot be written: the addon then lets no
 * call through.
 */
std::string writeKeyFile(const std::string& runtimeDir, std::string* error);

/** Removes the key file if it still holds key (a later fcitx5 may have written its own). */
void removeKeyFile(const std::string& runtimeDir, const std::string& key);

}  // namespace facecommit

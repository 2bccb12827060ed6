// SPDX-License-Identifier: MIT
#pragma once

#include <thread>

namespace app {

/**
 * Loads the system's font configuration on a thread of its own. fontconfig reads and parses
 * dozens of files before the first font can be matched; the application's own set-up needs
 * no font, so the two run side by side. Made before the application, waited for before the
 * first font; the destructor waits too.
 */
class FontConfigLoad {
  public:
    FontConfigLoad();
    ~FontConfigLoad();
    FontConfigLoad(const FontConfigLoad&) = delete;
    FontConfigLoad& operator=(const FontConfigLoad&) = delete;

    void wait();

  private:
    std::thread m_thread;
};

}  // namespace app

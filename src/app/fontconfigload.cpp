// SPDX-License-Identifier: MIT
#include "app/fontconfigload.h"

#include <fontconfig/fontconfig.h>
#include <malloc.h>

namespace app {

// FcInit() loads the configuration once for the process, safely from any thread; Qt's font
// database then finds it loaded. What parsing freed stays in this thread's own heap, which no
// other thread would reuse: it is handed back.
FontConfigLoad::FontConfigLoad()
    : m_thread([] {
          FcInit();
          malloc_trim(0);
      }) {}

FontConfigLoad::~FontConfigLoad() {
    wait();
}

void FontConfigLoad::wait() {
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace app

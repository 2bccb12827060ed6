// SPDX-License-Identifier: MIT
#include "windows/drag/pastechoice.h"

namespace windows {

ReleasePaste releasePaste(bool copied, bool overPalette, const QString& editer) {
    return copied && overPalette && !editer.isEmpty() ? ReleasePaste::IntoTitled
                                                      : ReleasePaste::AtPointer;
}

}  // namespace windows

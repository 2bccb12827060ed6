// SPDX-License-Identifier: MIT
#pragma once

#include "store/files/faceimport.h"

namespace fuzz {

/**
 * Checks what an import returned: faces within the limits, each once, nothing blank, no
 * control character; and that the face list written from it reads back the same.
 */
void checkImport(const store::FaceImport& got);

}  // namespace fuzz

// SPDX-License-Identifier: MIT
#include <cstddef>
#include <cstdint>

#include "faceimportcheck.h"
#include "fuzzsupport.h"
#include "store/files/faceimport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceQt();
    return 0;
}

// The bytes as a file the user picked: encoding and format are whatever they look like.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::checkImport(store::parseFaceImport(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size))));
    return 0;
}

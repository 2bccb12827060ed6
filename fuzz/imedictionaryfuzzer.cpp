// SPDX-License-Identifier: MIT
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "faceimportcheck.h"
#include "fuzzsupport.h"
#include "store/files/faceimport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceQt();
    return 0;
}

// The bytes after a dictionary tool's header, so every input is read as a dictionary; the
// first byte picks the header's encoding (UTF-8, UTF-16LE, UTF-16BE with their marks).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const QByteArray header("!Microsoft IME Dictionary Tool\r\n");
    QByteArray bytes;
    switch (data[0] % 3) {
        case 0:
            bytes = header;
            break;
        case 1:
            bytes = "\xFF\xFE";
            for (char c : header) bytes.append(c).append('\0');
            break;
        default:
            bytes = "\xFE\xFF";
            for (char c : header) bytes.append('\0').append(c);
            break;
    }
    bytes.append(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const store::FaceImport got = store::parseFaceImport(bytes);
    if (got.format != store::ImportFormat::Dictionary) fuzz::fail("a header not recognised");
    fuzz::checkImport(got);
    return 0;
}

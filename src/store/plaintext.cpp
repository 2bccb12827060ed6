// SPDX-License-Identifier: MIT
#include "store/plaintext.h"

namespace store {

QString withoutControlChars(const QString& text) {
    QString out = text;
    out.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    return out;
}

}  // namespace store

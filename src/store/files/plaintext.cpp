// SPDX-License-Identifier: MIT
#include "store/files/plaintext.h"

#include "kao/kao.h"

namespace store {

// Filters a copy of the text, testing each UTF-16 unit by itself with kao::isControlChar.
QString withoutControlChars(const QString& text) {
    QString out = text;
    out.removeIf([](QChar c) { return kao::isControlChar(c.unicode()); });
    return out;
}

}  // namespace store

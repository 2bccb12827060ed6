// SPDX-License-Identifier: MIT
#include "desktop/x11/startupnotice.h"

#include <algorithm>

namespace desktop {

// Reads the launch time out of a startup id and builds the message that ends that launch, both
// from the bytes passed in alone.
std::optional<unsigned long> startupIdTime(QByteArrayView startupId) {
    const qsizetype at = startupId.lastIndexOf(QByteArrayView("_TIME"));
    if (at < 0) return std::nullopt;
    // Skips the five characters of "_TIME": "app_TIME1234" leaves "1234".
    const QByteArrayView digits = startupId.sliced(at + 5);
    // X times are 32-bit; more digits than that cannot be one.
    if (digits.isEmpty() || digits.size() > 10 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const unsigned long long time = digits.toULongLong();
    // Ten digits can still exceed 32 bits, as 4294967296 does.
    if (time == 0 || time > 0xffffffffULL) return std::nullopt;
    return static_cast<unsigned long>(time);
}

QByteArray startupRemoveMessage(QByteArrayView startupId) {
    QByteArray message("remove: ID=\"");
    for (const char c : startupId) {
        // Keeps a quote inside the id from ending the value early: a"b becomes a\"b.
        if (c == '"' || c == '\\') message += '\\';
        message += c;
    }
    message += '"';
    message += '\0';
    return message;
}

}  // namespace desktop

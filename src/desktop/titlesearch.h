// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "desktop/pasteplan.h"

namespace desktop {

/** How a WM_NAME's bytes are encoded: STRING is Latin-1; UTF8_STRING (and compound text, once
    converted) is UTF-8. */
enum class TitleEncoding { Latin1, Utf8 };

/** A top-level client's title properties, as read from the server. */
struct ClientTitle {
    WindowId id = 0;
    /** _NET_WM_NAME, always UTF-8; nothing when the client does not set it. */
    std::optional<std::string> netWmName;
    /** WM_NAME, the older title every client is expected to set. */
    std::optional<std::string> wmName;
    TitleEncoding wmNameEncoding = TitleEncoding::Latin1;
};

/** The title a user sees: _NET_WM_NAME where set, else WM_NAME in its encoding, else "". */
QString clientTitle(const ClientTitle& client);

/**
 * The paste target named by its title: of clients listed from the bottom of the stack to the
 * top, the top-most whose title begins with prefix, compared as typed (case and spaces
 * count). Never one of ownWindows, and nothing for an empty prefix, which every title would
 * match.
 */
std::optional<WindowId> topmostTitled(const std::vector<ClientTitle>& bottomToTop,
                                      const QString& prefix,
                                      const std::vector<WindowId>& ownWindows);

}  // namespace desktop

// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "desktop/paste/pasteplan.h"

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

/** A window a Wayland compositor lists, as its foreign-toplevel list tells of it. */
struct ListedToplevel {
    WindowId id = 0;
    std::string title;
    std::string appId;
    /** When it last became active, counted in activations; 0: never seen active. */
    unsigned long activatedAt = 0;
};

/**
 * The paste target among a compositor's windows, which it lists unstacked: those never active
 * at the bottom (the first told of highest among them), above them the others in the order
 * they became active; of these the top-most whose title begins with prefix, as
 * topmostTitled() picks it. Never one of ours, known by our app id or by one of our titles.
 */
std::optional<WindowId> topmostListedTitled(const std::vector<ListedToplevel>& listed,
                                            const QString& prefix, const QString& ownAppId,
                                            const std::vector<QString>& ownTitles);

}  // namespace desktop

// SPDX-License-Identifier: MIT
#include "desktop/titlesearch.h"

#include <algorithm>

namespace desktop {

QString clientTitle(const ClientTitle& client) {
    if (client.netWmName) return QString::fromUtf8(*client.netWmName);
    if (!client.wmName) return {};
    const std::string& name = *client.wmName;
    return client.wmNameEncoding == TitleEncoding::Utf8
               ? QString::fromUtf8(name)
               : QString::fromLatin1(name.data(), qsizetype(name.size()));
}

std::optional<WindowId> topmostTitled(const std::vector<ClientTitle>& bottomToTop,
                                      const QString& prefix,
                                      const std::vector<WindowId>& ownWindows) {
    if (prefix.isEmpty()) return std::nullopt;
    for (auto it = bottomToTop.rbegin(); it != bottomToTop.rend(); ++it) {
        if (std::find(ownWindows.begin(), ownWindows.end(), it->id) != ownWindows.end()) continue;
        if (clientTitle(*it).startsWith(prefix, Qt::CaseSensitive)) return it->id;
    }
    return std::nullopt;
}

}  // namespace desktop

// SPDX-License-Identifier: MIT
#include "desktop/paste/titlesearch.h"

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

std::optional<WindowId> topmostListedTitled(const std::vector<ListedToplevel>& listed,
                                            const QString& prefix, const QString& ownAppId,
                                            const std::vector<QString>& ownTitles) {
    std::vector<const ListedToplevel*> order;
    order.reserve(listed.size());
    for (const ListedToplevel& toplevel : listed) order.push_back(&toplevel);
    std::stable_sort(order.begin(), order.end(),
                     [](const ListedToplevel* a, const ListedToplevel* b) {
                         if (a->activatedAt != b->activatedAt)
                             return a->activatedAt < b->activatedAt;
                         return a->id > b->id;
                     });
    std::vector<ClientTitle> bottomToTop;
    std::vector<WindowId> own;
    for (const ListedToplevel* toplevel : order) {
        ClientTitle client;
        client.id = toplevel->id;
        client.netWmName = toplevel->title;
        bottomToTop.push_back(client);
        const QString title = QString::fromStdString(toplevel->title);
        if ((!ownAppId.isEmpty() && QString::fromStdString(toplevel->appId) == ownAppId) ||
            std::find(ownTitles.begin(), ownTitles.end(), title) != ownTitles.end())
            own.push_back(toplevel->id);
    }
    return topmostTitled(bottomToTop, prefix, own);
}

}  // namespace desktop

// SPDX-License-Identifier: MIT
#include "store/user/sentcounts.h"

#include "store/files/plaintext.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"

namespace store {

namespace {

QString section() {
    return QLatin1String(keys::kSentCount);
}

// The history holds 32 faces; a hand-edited store is not read past a few more.
constexpr int kMaxCounts = 256;

}  // namespace

SentCounts loadSentCounts(const SettingsStore& store) {
    SentCounts out;
    const int count = qBound(
        0, store.readInt(Area::Picoran, section(), QLatin1String(keys::kCount), 0), kMaxCounts);
    for (int i = 0; i < count; ++i) {
        const QString face =
            withoutControlChars(store.read(Area::Picoran, section(), keys::indexKey(i, 0), {}))
                .trimmed();
        const int sent = store.readInt(Area::Picoran, section(), keys::indexKey(i, 1), 0);
        if (!face.isEmpty() && sent > 0) out.insert(face, sent);
    }
    return out;
}

void saveSentCounts(SettingsStore& store, const SentCounts& counts, const QStringList& kept) {
    store.removeSection(Area::Picoran, section());
    int i = 0;
    QStringList written;
    for (const QString& text : kept) {
        const QString face = text.trimmed();
        const int sent = counts.value(face);
        if (sent <= 0 || written.contains(face) || i == kMaxCounts) continue;
        written << face;
        store.write(Area::Picoran, section(), keys::indexKey(i, 0), face);
        store.writeInt(Area::Picoran, section(), keys::indexKey(i, 1), sent);
        ++i;
    }
    store.writeInt(Area::Picoran, section(), QLatin1String(keys::kCount), i);
}

}  // namespace store

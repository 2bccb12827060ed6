// SPDX-License-Identifier: MIT
#include "store/user/userreadings.h"

#include <QRegularExpression>

#include "kao/kana.h"
#include "store/files/plaintext.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"

namespace store {

namespace {

QString section() {
    return QLatin1String(keys::kYomi);
}

}  // namespace

QStringList readingsFromInput(QStringView text) {
    static const QRegularExpression separators(QStringLiteral("[\\s,、，]+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QStringList out;
    for (const QString& word :
         withoutControlChars(text.toString()).split(separators, Qt::SkipEmptyParts)) {
        const QString reading = kao::readingForm(word).left(kMaxReadingLength);
        if (!reading.isEmpty() && !out.contains(reading)) out << reading;
        if (out.size() == kMaxReadingsPerFace) break;
    }
    return out;
}

UserReadings loadUserReadings(const SettingsStore& store) {
    UserReadings out;
    const int count = qBound(
        0, store.readInt(Area::Picoran, section(), QLatin1String(keys::kCount), 0), kMaxUserFaces);
    for (int i = 0; i < count; ++i) {
        const QString face =
            withoutControlChars(store.read(Area::Picoran, section(), keys::indexKey(i, 0), {}));
        const QStringList readings =
            readingsFromInput(store.read(Area::Picoran, section(), keys::indexKey(i, 1), {}));
        if (face.isEmpty() || readings.isEmpty()) continue;
        // Two entries that differ only by a character faces never keep are one face now:
        // the readings of both stay with it.
        QStringList& kept = out[face];
        for (const QString& r : readings)
            if (!kept.contains(r) && kept.size() < kMaxReadingsPerFace) kept << r;
    }
    return out;
}

void saveUserReadings(SettingsStore& store, const UserReadings& readings) {
    store.removeSection(Area::Picoran, section());
    int i = 0;
    for (auto it = readings.cbegin(); it != readings.cend() && i < kMaxUserFaces; ++it) {
        if (it.key().isEmpty() || it.value().isEmpty()) continue;
        store.write(Area::Picoran, section(), keys::indexKey(i, 0), it.key());
        store.write(Area::Picoran, section(), keys::indexKey(i, 1), it.value().join(u' '));
        ++i;
    }
    store.writeInt(Area::Picoran, section(), QLatin1String(keys::kCount), i);
}

}  // namespace store

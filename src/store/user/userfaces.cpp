// SPDX-License-Identifier: MIT
#include "store/user/userfaces.h"

#include "kao/facelibrary.h"
#include "store/files/plaintext.h"
#include "store/settings/settingsstore.h"

namespace store {

namespace {

const QString kSection = QStringLiteral("userkao");
const QString kCount = QStringLiteral("count");

}  // namespace

QStringList loadUserFaces(const SettingsStore& store) {
    const int count = qBound(0, store.readInt(Area::Picoran, kSection, kCount, 0), kMaxUserFaces);
    QStringList out;
    QSet<QString> seen;
    for (int i = 0; i < count; ++i) {
        const QString face =
            withoutControlChars(store.read(Area::Picoran, kSection, QString::number(i), {}));
        if (face.trimmed().isEmpty() || seen.contains(face)) continue;
        seen.insert(face);
        out << face;
    }
    return out;
}

void saveUserFaces(SettingsStore& store, const QStringList& faces) {
    store.removeSection(Area::Picoran, kSection);
    const qsizetype count = qMin<qsizetype>(faces.size(), kMaxUserFaces);
    for (qsizetype i = 0; i < count; ++i)
        store.write(Area::Picoran, kSection, QString::number(i), faces.at(i));
    store.writeInt(Area::Picoran, kSection, kCount, int(count));
}

MergedFaces mergeImport(const QStringList& faces, const UserReadings& readings,
                        const FaceImport& import, const QSet<QString>& known) {
    MergedFaces out{faces, readings};
    QSet<QString> have = known;
    for (const QString& f : faces) have.insert(f);
    for (auto it = readings.cbegin(); it != readings.cend(); ++it) have.insert(it.key());
    for (const FaceReadings& f : import.faces) {
        const bool isNew = !have.contains(f.face);
        if (isNew) {
            if (out.faces.size() >= kMaxUserFaces) {
                ++out.facesLeftOut;
                continue;
            }
            have.insert(f.face);
            out.faces << f.face;
            ++out.added;
        }
        if (out.readings.contains(f.face)) continue;
        // In the form the user's own readings are kept in: hiragana, each once.
        const QStringList taken = readingsFromInput(f.readings.join(QLatin1Char(' ')));
        if (taken.isEmpty()) continue;
        if (out.readings.size() >= kMaxUserFaces) {
            ++out.readingsLeftOut;
            continue;
        }
        out.readings.insert(f.face, taken);
        ++out.readingsAdded;
    }
    return out;
}

FaceReadingsList facesWithReadings(const QStringList& faces, const UserReadings& readings) {
    FaceReadingsList out;
    QSet<QString> listed;
    for (const QString& f : faces) {
        if (listed.contains(f)) continue;
        listed.insert(f);
        if (const auto it = readings.constFind(f); it != readings.cend()) out.append({f, *it});
    }
    for (auto it = readings.cbegin(); it != readings.cend(); ++it)
        if (!listed.contains(it.key())) out.append({it.key(), it.value()});
    return out;
}

FaceReadingsList withLibraryFaces(FaceReadingsList faces, const kao::FaceLibrary& library) {
    faces.reserve(faces.size() + library.size());
    for (int i = 0; i < library.size(); ++i) {
        kao::LibraryFace f = library.at(i);
        faces.append({std::move(f.face), std::move(f.readings)});
    }
    return faces;
}

}  // namespace store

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

UserFaces::UserFaces(SettingsStore& store, QObject* parent) : QObject(parent), m_store(store) {}

void UserFaces::load() const {
    if (m_faces) return;
    m_faces = loadUserFaces(m_store);
    m_readings = loadUserReadings(m_store);
}

const QStringList& UserFaces::faces() const {
    load();
    return *m_faces;
}

const UserReadings& UserFaces::readings() const {
    load();
    return m_readings;
}

bool UserFaces::readingsFull(const QString& face) const {
    load();
    return !m_readings.contains(face) && m_readings.size() >= kMaxUserFaces;
}

UserFaces::Change UserFaces::setReadings(const QString& face, const QStringList& readings) {
    load();
    if (readings.isEmpty()) {
        if (!m_readings.contains(face)) return Change::Unchanged;
        m_readings.remove(face);
    } else {
        if (m_readings.value(face) == readings) return Change::Unchanged;
        // Nothing else is given up for these: saveUserReadings would drop what lies beyond.
        if (readingsFull(face)) return Change::Full;
        m_readings.insert(face, readings);
    }
    saveUserReadings(m_store, m_readings);
    emit changed();
    return Change::Made;
}

MergedFaces UserFaces::mergeWith(const FaceImport& import, const QSet<QString>& known) const {
    load();
    return mergeImport(*m_faces, m_readings, import, known);
}

MergedFaces UserFaces::takeIn(const FaceImport& import, const QSet<QString>& known) {
    MergedFaces merged = mergeWith(import, known);
    if (merged.added == 0 && merged.readingsAdded == 0) return merged;
    const qsizetype facesBefore = m_faces->size();
    const qsizetype readingsBefore = m_readings.size();
    saveUserFaces(m_store, merged.faces);
    saveUserReadings(m_store, merged.readings);
    // Held as the store now holds them, as the next start reads them, and told from that.
    m_faces = loadUserFaces(m_store);
    m_readings = loadUserReadings(m_store);
    merged.added = int(m_faces->size() - facesBefore);
    merged.readingsAdded = int(m_readings.size() - readingsBefore);
    emit changed();
    return merged;
}

}  // namespace store

// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "store/files/faceimport.h"
#include "store/files/facereadings.h"
#include "store/user/userreadings.h"

namespace kao {
class FaceLibrary;
}

namespace store {

class SettingsStore;

/**
 * The faces the user took in from other tools (the store's form; the program reads and writes
 * them through UserFaces below): section "userkao" of "BKHpicoran", "count",
 * then "0", "1", ... one face each. Their readings live with the user's other readings
 * (userreadings.h). Blank faces and faces seen before are skipped; control characters are
 * dropped.
 */
QStringList loadUserFaces(const SettingsStore& store);

/** Replaces section "userkao" with these faces. */
void saveUserFaces(SettingsStore& store, const QStringList& faces);

/** The user's faces once an import is taken in, and what it added and left out. */
struct MergedFaces {
    QStringList faces;
    UserReadings readings;
    /** New faces of the import that were added. */
    int added = 0;
    /** New faces left out: the list already held kMaxUserFaces. */
    int facesLeftOut = 0;
    /** Faces that gained readings. */
    int readingsAdded = 0;
    /** Faces kept whose readings were left out: kMaxUserFaces faces already had readings. */
    int readingsLeftOut = 0;
};

/**
 * Takes an import in without overwriting anything: its faces that are not among `faces`,
 * `known` (the slots, for one) or the readings are appended in the import's order; its
 * readings go to faces that have none yet. Nothing beyond kMaxUserFaces faces or faces with
 * readings is added, and nothing there is displaced; a new face left out brings no readings.
 */
MergedFaces mergeImport(const QStringList& faces, const UserReadings& readings,
                        const FaceImport& import, const QSet<QString>& known);

/**
 * Every face with readings, for the input method and the dictionaries: the faces given, in
 * their order, with their user readings; then the other faces that have readings.
 */
FaceReadingsList facesWithReadings(const QStringList& faces, const UserReadings& readings);

/**
 * The faces given, then every face of the library with its readings, in the library's order.
 * The writers keep the first line of a face under a key, so under a key the user's faces
 * come first and a library face the user already filed there is not repeated.
 */
FaceReadingsList withLibraryFaces(FaceReadingsList faces, const kao::FaceLibrary& library);

/**
 * The user's faces and readings, the one object that reads and writes them: the picker, the
 * exchange with other tools and the file dialog all go through it, so a change made through
 * one is seen by the others at once, and each change is made on what is held now, never on a
 * copy taken earlier, so none undoes another's. Read from the store when first asked for;
 * each change is written into the store at once and said by changed(), after which the store
 * is to be synced (a failure there is the syncer's to report).
 */
class UserFaces final : public QObject {
    Q_OBJECT
  public:
    /** What a change did. */
    enum class Change {
        Made,
        /** Nothing to do: the face already held exactly that. */
        Unchanged,
        /** Refused: kMaxUserFaces faces have readings, and this one has none to replace. */
        Full,
    };

    explicit UserFaces(SettingsStore& store, QObject* parent = nullptr);

    /** The faces taken in from other tools, in the order taken. */
    const QStringList& faces() const;
    /** Every face's readings. */
    const UserReadings& readings() const;
    /** Whether the face cannot gain readings: it has none, and the store holds the most. */
    bool readingsFull(const QString& face) const;

    /**
     * Gives the face these readings, in their stored form (readingsFromInput()); none take its
     * readings away. Full when the face would be one too many to have readings.
     */
    Change setReadings(const QString& face, const QStringList& readings);

    /** What taking the import in would do now (mergeImport() on what is held). */
    MergedFaces mergeWith(const FaceImport& import, const QSet<QString>& known) const;
    /**
     * Takes the import in, merged with what is held at this moment (a change made since
     * mergeWith() stays), and says what it added.
     */
    MergedFaces takeIn(const FaceImport& import, const QSet<QString>& known);

  signals:
    /** The faces or the readings changed; the store holds the new ones. */
    void changed();

  private:
    void load() const;

    SettingsStore& m_store;
    // Read on first use: the first window needs none of it.
    mutable std::optional<QStringList> m_faces;
    mutable UserReadings m_readings;
};

}  // namespace store

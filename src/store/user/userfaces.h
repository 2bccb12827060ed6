// SPDX-License-Identifier: MIT
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include "store/files/faceimport.h"
#include "store/files/facereadings.h"
#include "store/user/userreadings.h"

namespace kao {
class FaceLibrary;
}

namespace store {

class SettingsStore;

/**
 * The faces the user took in from other tools: section "userkao" of "BKHpicoran", "count",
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

}  // namespace store

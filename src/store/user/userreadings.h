// SPDX-License-Identifier: MIT
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "store/files/facereadings.h"

namespace store {

class SettingsStore;

/** The readings the user gave faces: face -> readings in hiragana, in the order given. */
using UserReadings = QMap<QString, QStringList>;

/** Most readings per face; a hand-edited store is cut, as it is at kMaxUserFaces faces. */
inline constexpr int kMaxReadingsPerFace = 16;
/** Longest reading kept, in characters. */
inline constexpr int kMaxReadingLength = 64;

/**
 * Reads section "yomi" of "BKHpicoran": "count", then for i below it "i/0" the face and
 * "i/1" its readings separated by spaces. Faces without a usable reading are skipped.
 */
UserReadings loadUserReadings(const SettingsStore& store);

/**
 * Replaces section "yomi" with these readings; faces with none are left out. Callers keep
 * them within kMaxUserFaces faces: the rest would not be written.
 */
void saveUserReadings(SettingsStore& store, const UserReadings& readings);

/**
 * What the user typed as readings, in their stored form: split at spaces, commas and
 * "、"; romaji, katakana and half-width katakana become hiragana; duplicates dropped.
 */
QStringList readingsFromInput(QStringView text);

}  // namespace store

// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace store {

/**
 * Most faces the user keeps: faces taken in from other tools, and faces with readings, each
 * up to this many. An import reads no more faces than this from one file; the picker and the
 * import say so when it is reached, and nothing already kept is given up for a new one.
 */
inline constexpr int kMaxUserFaces = 4096;

/** One face and the readings it is typed by (hiragana, in the order given). */
struct FaceReadings {
    QString face;
    QStringList readings;

    friend bool operator==(const FaceReadings&, const FaceReadings&) = default;
};

using FaceReadingsList = QList<FaceReadings>;

}  // namespace store

// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace store {

/** One face and the readings it is typed by (hiragana, in the order given). */
struct FaceReadings {
    QString face;
    QStringList readings;

    friend bool operator==(const FaceReadings&, const FaceReadings&) = default;
};

using FaceReadingsList = QList<FaceReadings>;

}  // namespace store

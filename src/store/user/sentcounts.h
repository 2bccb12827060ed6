// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace store {

class SettingsStore;

/** How many times each face was sent, by its text without the spaces around it. */
using SentCounts = QHash<QString, int>;

/**
 * Reads section "sentcount" of "BKHpicoran": "count", then for i below it "i/0" the face
 * and "i/1" how often it was sent. Counts that are not positive numbers are skipped.
 */
SentCounts loadSentCounts(const SettingsStore& store);

/**
 * Replaces section "sentcount" with the counts of the faces kept (the history's): a face
 * that fell out of the history starts again from nothing.
 */
void saveSentCounts(SettingsStore& store, const SentCounts& counts, const QStringList& kept);

}  // namespace store

// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "kao/faceindex.h"
#include "kao/facelibrary.h"
#include "kao/searchlexicon.h"
#include "store/user/sentcounts.h"
#include "store/user/userreadings.h"

namespace store {

class SettingsStore;

/** Most face files read from the file dialog's folder for a search. */
inline constexpr int kMaxSearchFolderFiles = 64;

/** Everything a search finds faces in, in the order they lead their rank. */
struct SearchSources {
    /** The slots' faces as their buttons show them, empty slots left out. */
    QStringList slotFaces;
    /** The faces sent, newest first, as they were sent. */
    QStringList history;
    /** Faces taken in from other tools, in their order. */
    QStringList userFaces;
    UserReadings readings;
    const kao::FaceLibrary* library = nullptr;
    std::shared_ptr<const kao::SearchLexicon> lexicon;
    /** The folder whose face files are searched too (the file dialog's last), or empty. */
    QString folder;
};

/**
 * The index a search runs over: the slots, the history, the user's faces with their
 * readings, the library, then the faces of the folder's face files (the first
 * kMaxSearchFolderFiles by name).
 */
kao::FaceIndex buildSearchIndex(const SearchSources& sources);

/** The folder of face files the file dialog showed last, or empty. */
QString searchFolder(const SettingsStore& store);

/** How often and how lately each face of the history was sent, for the order of a search. */
kao::FaceUses faceUses(const QStringList& history, const SentCounts& counts);

}  // namespace store

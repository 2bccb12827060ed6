// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include "kao/facelibrary.h"
#include "kao/searchlexicon.h"

namespace store {

/** File name of the face library shipped with the program. */
inline constexpr char kFaceLibraryFileName[] = "facelibrary.txt";
/** File name of what kanji spellings and English synonyms stand for in the library. */
inline constexpr char kSearchWordsFileName[] = "searchwords.txt";
/** A library or lexicon file larger than this is not read. */
inline constexpr qint64 kMaxFaceLibraryBytes = 8 * 1024 * 1024;

/**
 * Where a file shipped with the program is looked for, in order: next to the executable,
 * the installed data folder relative to the executable, the data folder of the configured
 * install prefix, then the user's and the system's data folders.
 */
QStringList dataFileCandidates(const QString& name);

/** The first candidate that exists, or an empty text. */
QString findDataFile(const QString& name);

/**
 * Reads the face library from the first place it is found. Empty when there is none or
 * it cannot be read; path, when given, gets the file read.
 */
kao::FaceLibrary loadFaceLibrary(QString* path = nullptr);

/** Reads the search lexicon the same way; empty when there is none. */
kao::SearchLexicon loadSearchLexicon(QString* path = nullptr);

}  // namespace store

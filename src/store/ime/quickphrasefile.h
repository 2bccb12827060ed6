// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "store/files/facereadings.h"

// The input method framework's quick-phrase file that holds the user's faces.
namespace store {

/**
 * Where the faces are handed to the input method: fcitx5/data/quickphrase.d/picoran.mb in
 * the user's data folder ($XDG_DATA_HOME, else ~/.local/share). Every other file in that
 * folder belongs to someone else.
 */
QString quickPhrasePath();

/** What writing or removing the file did. */
enum class PhraseFileResult {
    Unchanged,  ///< the file already held (or lacked) exactly this
    Changed,    ///< written or removed
    Failed,
};

/**
 * Writes the faces as a quick-phrase file (quickPhraseText) at the path, atomically: into a
 * temporary file in the same folder, then renamed over it, so the input method never reads
 * half a file. The folder is made when missing; a file already holding these bytes is left
 * alone.
 */
PhraseFileResult writeQuickPhraseFile(const QString& path, const FaceReadingsList& faces,
                                      QString* error = nullptr);

/** Removes the file at the path, and nothing else. */
PhraseFileResult removeQuickPhraseFile(const QString& path, QString* error = nullptr);

}  // namespace store

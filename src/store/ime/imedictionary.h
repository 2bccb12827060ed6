// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include "store/files/facereadings.h"

// Faces for input methods and other tools: the texts they read, built in memory.
namespace store {

/** The part of speech both dictionaries file faces under. */
inline constexpr char16_t kFacePartOfSpeech[] = u"顔文字";

/**
 * A face as a quoted value of a quick-phrase file: in double quotes, each '\' and '"'
 * escaped with a backslash, so that spaces at either end and both characters arrive as
 * they are. Control characters are dropped first.
 */
QByteArray quickPhraseValue(const QString& face);

/**
 * A quick-phrase file (UTF-8, LF): one line `key "face"` for each key of each reading of each
 * face, the keys the romaji a user types for it (kao::typedKeys). Readings without a
 * typeable key are left out; a key may have several lines, in the order of the list.
 */
QByteArray quickPhraseText(const FaceReadingsList& faces);

/**
 * A user-dictionary text as the Japanese input method with tab-separated imports reads it
 * (UTF-8, LF): `reading<TAB>face<TAB>顔文字` for each kana reading of each face.
 */
QByteArray mozcDictionaryText(const FaceReadingsList& faces);

/**
 * The same entries as a word-list text of the Windows input method's dictionary tool:
 * UTF-16LE with a byte order mark, CR LF, after the tool's own header line.
 */
QByteArray msImeDictionaryText(const FaceReadingsList& faces);

/**
 * A UTF-8 face list (with a byte order mark, LF): one line per face and reading,
 * `face<TAB>reading`, or the face alone when it has none. readFaceImport() reads it back
 * as it was written.
 */
QByteArray faceListText(const FaceReadingsList& faces);

/** How many entries the two dictionary texts hold for the faces. */
int dictionaryEntryCount(const FaceReadingsList& faces);

}  // namespace store

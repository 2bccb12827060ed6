// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace app {

/**
 * The faces the query finds, best first, as the picker lists them (the slots, the history
 * and the user's own faces included), at most limit, one a line in UTF-8. Reads the store
 * and writes nothing. Returns 0 when something was found, 1 when nothing was.
 */
int searchFaces(const QString& query, int limit, QByteArray* out);

/**
 * Every face the picker can find, one a line: the face, TAB, its readings in kana and then
 * in romaji, TAB, its English tags (words separated by spaces), in UTF-8 for launcher
 * pickers, which have no input method of their own. Returns 0.
 */
int listFaces(QByteArray* out);

}  // namespace app

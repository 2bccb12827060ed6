// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace store {

/**
 * A file name as the file system holds it, as text: UTF-8 decoded, and each byte that is not
 * part of valid UTF-8 (a name from a Windows archive in code page 932) kept as the lone
 * surrogate U+DC80 + byte, so that encodeFileName() gives the same bytes back.
 */
QString decodeFileName(QByteArrayView name);
/** The bytes of a name or path made by decodeFileName() (or any other text). */
QByteArray encodeFileName(const QString& name);
/** The name as shown: each kept byte as U+FFFD. The same string when there is none. */
QString displayFileName(const QString& name);
/** Whether the name holds bytes kept by decodeFileName(). */
bool hasKeptBytes(const QString& name);
/** Whether the path (as decodeFileName() makes them) names a plain file, links followed. */
bool isPlainFile(const QString& path);

}  // namespace store

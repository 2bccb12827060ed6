// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QString>

namespace store {

/** The steps of a durable write, in order, as a test may watch them. */
enum class WriteStep {
    TempCreated,   // the temporary file exists, empty
    TempPartial,   // part of the content is in the temporary file, more follows
    TempComplete,  // all of it is in the temporary file and flushed to the disk
    Renamed,       // the temporary file has replaced the old one
    Done,          // the folder is flushed too
};

/** How a durable write ended: errno 0 when it succeeded. */
struct WriteResult {
    int error = 0;
    bool ok() const { return error == 0; }
};

/**
 * Replaces the file's content with the bytes so that, whatever happens, it afterwards holds
 * either its old content or all of the new: the bytes go to a temporary file in the same
 * folder, every write is checked, the file is flushed to the disk, renamed over the old one,
 * and the folder is flushed. On any failure before the rename the old file is left exactly as
 * it was and the temporary file is removed. A new file is readable by its owner only; an
 * existing one keeps its permissions. The folder must exist.
 */
WriteResult replaceFileDurably(const QString& path, QByteArrayView bytes);

/** Called at each step of every durable write from now on; nullptr stops it. For tests. */
void setWriteStepObserver(void (*observer)(WriteStep step));

/** A short Japanese reason for an errno from a failed write, for the user. */
QString writeErrorText(int error);

}  // namespace store

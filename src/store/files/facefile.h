// SPDX-License-Identifier: MIT
#pragma once

#include <QFile>
#include <QString>
#include <algorithm>
#include <array>

#include "kao/kao.h"

namespace store {

/** Items in a face file: 16 faces of 8 parts, author, memo, version line. */
inline constexpr int kFaceFileItems = 131;
/** An item longer than this many bytes is not a face file's. */
inline constexpr int kMaxItemBytes = 4096;

/** A copy with each '"' replaced by cp932::kAnsi255, the character stored as byte 0xFF. */
QString escapeQuotes(const QString& text);
/** A copy with each cp932::kAnsi255 replaced by '"'. */
QString unescapeQuotes(const QString& text);

/** The items after the faces: who wrote the file, its memo and the writer's version line. */
struct FaceFileHeader {
    QString author, memo, version;
};

/** What a face file holds. */
struct FaceFileData : FaceFileHeader {
    std::array<kao::Kao, kao::kSlots> faces;
};

/** How far a read got. */
struct FaceFileProgress {
    /** A plain file, opened: a pipe or a device is never read, it could wait for ever. */
    bool opened = false;
    /** Items read, in file order: the faces' parts, then author, memo and version. */
    int items = 0;

    /** Faces read whole. */
    int faces() const { return std::min(items, kao::kSlots * kao::kColumns) / kao::kColumns; }
    /** The author was read, the first item after the faces; memo and version follow it. */
    bool hasAuthor() const { return items > kao::kSlots * kao::kColumns; }
    bool hasMemo() const { return items > kao::kSlots * kao::kColumns + 1; }
    bool complete() const { return items == kFaceFileItems; }
};

/**
 * Writes the 131 items (each '"' escaped, code page 932, quoted, CR LF) through QSaveFile;
 * false with a message on failure, and the file that was there stays as it was.
 */
bool writeFaceFile(const QString& path, const FaceFileData& data, QString* error = nullptr);

/** Characters of the data that have no code page 932 form (they would be written as "?"). */
int countUnencodable(const FaceFileData& data);

/**
 * Reads a face file item by item, as a stream, never more than 131 items. Items come back
 * decoded, with their quotes restored and without control characters (withoutControlChars).
 */
class FaceFileReader final {
  public:
    explicit FaceFileReader(const QString& path);
    ~FaceFileReader();

    /** False: missing or unreadable. */
    bool open();
    /** The next item; false at the end of the file, on an item too long or a read error. */
    bool readItem(QString* item);
    /** Why the last open() or readItem() failed. */
    QString errorString() const;

  private:
    int nextByte();

    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    int m_itemsRead = 0;
    bool m_failed = false;
    QString m_error;
};

/** Convenience: all 131 items at once, from a plain file. */
bool readFaceFile(const QString& path, FaceFileData* out, QString* error = nullptr);

/**
 * Reads as readFaceFile() does but keeps what it read before a failure: the items come into
 * out in file order (a face cut short keeps its later parts as they were), and the result
 * says how many there were.
 */
FaceFileProgress readFaceFilePart(const QString& path, FaceFileData* out, QString* error = nullptr);

/**
 * Only the items after the faces, the faces passed over; the items read before a failure
 * are in out. The progress counts the faces' items as well.
 */
FaceFileProgress readFaceFileHeader(const QString& path, FaceFileHeader* out,
                                    QString* error = nullptr);

}  // namespace store

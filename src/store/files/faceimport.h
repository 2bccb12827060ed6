// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QSet>
#include <QString>

#include "store/files/facereadings.h"

// Faces taken from other tools: plain lists and the dictionary texts input methods export.
namespace store {

/** A file larger than this is no face list or user dictionary, and is refused unread. */
inline constexpr qint64 kMaxImportBytes = 32 * 1024 * 1024;
/** A face or reading longer than this (UTF-16 units) is no face's: its line is skipped. */
inline constexpr int kMaxImportFaceLength = 256;
inline constexpr int kMaxImportReadingLength = 64;

/** The encoding an import was read in. */
enum class ImportEncoding { Utf8, Utf16LE, Utf16BE, Cp932 };

/** What kind of text an import was. */
enum class ImportFormat {
    List,        ///< one face a line, optionally `face<TAB>reading`
    Dictionary,  ///< `reading<TAB>word<TAB>part of speech[<TAB>...]` lines
};

/** What an import found. */
struct FaceImport {
    /** Each face once, in the order of first appearance, with all its readings. */
    FaceReadingsList faces;
    /** Lines that held no face: another part of speech, too few fields, undecodable. */
    int skipped = 0;
    /** Lines whose face was not read: the file held more than kMaxUserFaces faces. */
    int beyondLimit = 0;
    ImportEncoding encoding = ImportEncoding::Utf8;
    ImportFormat format = ImportFormat::List;
};

/**
 * Reads a face list or a dictionary export from its bytes, at most kMaxUserFaces faces. The
 * encoding is detected: a byte order mark (UTF-8, UTF-16LE, UTF-16BE), else valid UTF-8, else code
 * page 932. A dictionary is recognised by its header line or a line of three or more tab-separated
 * fields; only its lines whose part of speech contains 顔文字 are taken. Control characters are
 * dropped and lines end at CR LF, LF or CR. Comment and empty lines are neither taken nor counted.
 */
FaceImport parseFaceImport(QByteArrayView bytes);

/**
 * Reads the file at the path through parseFaceImport(): a plain file of at most
 * kMaxImportBytes, refused before reading when larger. False with a reason on failure.
 */
bool readFaceImport(const QString& path, FaceImport* out, QString* error = nullptr);

/** How many of the import's faces are not among the known faces. */
int countNewFaces(const FaceImport& import, const QSet<QString>& known);

}  // namespace store

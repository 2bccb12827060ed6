// SPDX-License-Identifier: MIT
#include "store/files/filename.h"

#include <sys/stat.h>

#include <QFile>

namespace store {

namespace {

// Converts file names between the bytes the file system holds and QString, so that bytes which are
// not UTF-8 survive the trip. decodeFileName() copies the runs sequenceLength() accepts and turns
// each other byte into one code unit of the range below; encodeFileName() maps those units back.
// The path check goes through encodeFileName() too, so stat() is given the original bytes.
constexpr char16_t kKeptFirst = 0xDC80;
constexpr char16_t kKeptLast = 0xDCFF;

bool isKept(QChar c) {
    return c.unicode() >= kKeptFirst && c.unicode() <= kKeptLast;
}

bool isContinuation(uchar b) {
    return (b & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at `at`, 0 when there is none: no overlong forms,
// no surrogates, nothing past U+10FFFF.
int sequenceLength(QByteArrayView bytes, qsizetype at) {
    // The cast matters where char is signed: without it a byte such as 0xE3 would be negative and
    // fail the range tests below.
    const auto byte = [&](qsizetype i) { return uchar(bytes[i]); };
    const uchar b = byte(at);
    const qsizetype left = bytes.size() - at;
    if (b < 0x80) return 1;
    // Lead bytes 0xC0 and 0xC1 could only start overlong forms, so the range begins at 0xC2.
    if (b >= 0xC2 && b <= 0xDF) return left >= 2 && isContinuation(byte(at + 1)) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        if (left < 3 || !isContinuation(byte(at + 1)) || !isContinuation(byte(at + 2))) return 0;
        const uchar b1 = byte(at + 1);
        // After 0xE0 a second byte below 0xA0 is overlong (under U+0800); after 0xED one from 0xA0
        // up encodes a surrogate.
        if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 >= 0xA0)) return 0;
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (left < 4 || !isContinuation(byte(at + 1)) || !isContinuation(byte(at + 2)) ||
            !isContinuation(byte(at + 3)))
            return 0;
        const uchar b1 = byte(at + 1);
        if ((b == 0xF0 && b1 < 0x90) || (b == 0xF4 && b1 >= 0x90)) return 0;
        return 4;
    }
    return 0;
}

}  // namespace

QString decodeFileName(QByteArrayView name) {
    QString out;
    out.reserve(name.size());
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < name.size()) {
        const int n = sequenceLength(name, i);
        if (n > 0) {
            i += n;
            continue;
        }
        out += QString::fromUtf8(name.sliced(runStart, i - runStart));
        // sequenceLength() accepts all bytes below 0x80, so the offset cannot be negative: 0x83
        // becomes U+DC83.
        out += QChar(char16_t(kKeptFirst + uchar(name[i]) - 0x80));
        runStart = ++i;
    }
    out += QString::fromUtf8(name.sliced(runStart));
    return out;
}

QByteArray encodeFileName(const QString& name) {
    if (!hasKeptBytes(name)) return QFile::encodeName(name);
    QByteArray out;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isKept(name[i])) continue;
        out += QStringView(name).sliced(runStart, i - runStart).toUtf8();
        out += char(name[i].unicode() - kKeptFirst + 0x80);
        runStart = i + 1;
    }
    out += QStringView(name).sliced(runStart).toUtf8();
    return out;
}

QString displayFileName(const QString& name) {
    if (!hasKeptBytes(name)) return name;
    QString shown = name;
    for (QChar& c : shown)
        if (isKept(c)) c = QChar::ReplacementCharacter;
    return shown;
}

bool hasKeptBytes(const QString& name) {
    for (const QChar c : name)
        if (isKept(c)) return true;
    return false;
}

bool isPlainFile(const QString& path) {
    struct stat info = {};
    // A path that stat() cannot reach gives false, like a directory or a pipe.
    return ::stat(encodeFileName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace store

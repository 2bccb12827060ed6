// SPDX-License-Identifier: MIT
#include "store/files/facefile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

#include "store/files/cp932.h"
#include "store/files/durablewrite.h"
#include "store/files/filename.h"
#include "store/files/plaintext.h"

namespace store {

namespace {

constexpr char kQuote = '"';
constexpr char kComma = ',';
constexpr char kSpace = ' ';
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr qint64 kChunk = 4096;

// The 131 items in file order.
QStringList items(const FaceFileData& data) {
    QStringList out;
    out.reserve(kFaceFileItems);
    for (const kao::Kao& face : data.faces)
        for (const QString& part : face) out.append(part);
    out << data.author << data.memo << data.version;
    return out;
}

// A stand-in the user somehow typed must not come back as a quote: it has no form of its
// own, so it is written as "?" like any other such character.
QString withoutStandIn(const QString& text) {
    QString out = text;
    out.replace(QChar(cp932::kAnsi255), QLatin1Char('?'));
    return out;
}

int standIns(const QString& text) {
    return int(text.count(QChar(cp932::kAnsi255)));
}

}  // namespace

QString escapeQuotes(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char(kQuote), QChar(cp932::kAnsi255));
    return out;
}

QString unescapeQuotes(const QString& text) {
    QString out = text;
    out.replace(QChar(cp932::kAnsi255), QLatin1Char(kQuote));
    return out;
}

int countUnencodable(const FaceFileData& data) {
    int total = 0;
    for (const QString& item : items(data)) {
        int missing = 0;
        cp932::encode(item, &missing);
        total += missing + standIns(item);
    }
    return total;
}

bool writeFaceFile(const QString& path, const FaceFileData& data, QString* error) {
    QByteArray bytes;
    for (const QString& item : items(data)) {
        bytes.append(kQuote);
        bytes.append(cp932::encode(escapeQuotes(withoutStandIn(item))));
        bytes.append(kQuote);
        bytes.append(kCr);
        bytes.append(kLf);
    }
    // QSaveFile cannot name a file whose name is not all text; it would write another one.
    if (hasKeptBytes(path)) {
        const int failure = replaceFileDurably(path, bytes).error;
        if (failure && error) *error = QString::fromLocal8Bit(std::strerror(failure));
        return !failure;
    }
    // Unbuffered: a buffered QSaveFile loses a short write at flush and still commits the
    // truncated file (QTBUG-75077); written directly, the short count shows.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error) *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        if (error) *error = QStringLiteral("Could not write all of %1").arg(path);
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

FaceFileReader::FaceFileReader(const QString& path) : m_file(path) {}

FaceFileReader::~FaceFileReader() = default;

bool FaceFileReader::open() {
    m_buffer.clear();
    m_pos = 0;
    m_itemsRead = 0;
    m_failed = false;
    m_error.clear();
    // A name with bytes that are not UTF-8 is opened by those bytes; QFile would change them.
    bool opened = false;
    if (hasKeptBytes(m_file.fileName())) {
        const int fd = ::open(encodeFileName(m_file.fileName()).constData(), O_RDONLY | O_CLOEXEC);
        opened = fd >= 0 && m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
        if (fd < 0) m_error = QString::fromLocal8Bit(std::strerror(errno));
    } else {
        opened = m_file.open(QIODevice::ReadOnly);
    }
    if (!opened) {
        m_failed = true;
        if (m_error.isEmpty()) m_error = m_file.errorString();
        return false;
    }
    return true;
}

// The next byte, -1 at the end of the file, -2 on a read error. Reads in small chunks so
// that a huge file costs only what the items need.
int FaceFileReader::nextByte() {
    if (m_pos >= m_buffer.size()) {
        m_buffer = m_file.read(kChunk);
        m_pos = 0;
        if (m_buffer.isEmpty()) return m_file.error() != QFileDevice::NoError ? -2 : -1;
    }
    return static_cast<unsigned char>(m_buffer.at(m_pos++));
}

bool FaceFileReader::readItem(QString* item) {
    if (m_failed) return false;
    auto fail = [this](const QString& why) {
        m_failed = true;
        m_error = why;
        m_file.close();
        return false;
    };
    if (m_itemsRead >= kFaceFileItems) return fail(QStringLiteral("A face file has 131 items"));
    if (!m_file.isOpen()) return fail(QStringLiteral("The face file is not open"));

    qsizetype consumed = 0;
    auto next = [&]() {
        ++consumed;
        return nextByte();
    };
    // Past the next comma or line end; CR LF counts as one line end.
    auto skipToSeparator = [&](int c) {
        while (c >= 0 && c != kComma && c != kLf && c != kCr && consumed <= kMaxItemBytes)
            c = next();
        if (c == kCr) {
            const int after = next();
            if (after == -2) return after;
            if (after >= 0 && after != kLf) --m_pos;  // not part of this line end
        }
        return c;
    };

    int c = next();
    while (c == kSpace) c = next();
    if (c == -1)
        return fail(QStringLiteral("The face file ends before item %1").arg(m_itemsRead + 1));

    QByteArray bytes;
    if (c == kQuote) {
        for (c = next(); c >= 0 && c != kQuote && consumed <= kMaxItemBytes; c = next())
            bytes.append(char(c));
        if (c == kQuote) c = skipToSeparator(next());
    } else {
        while (c >= 0 && c != kComma && c != kLf && c != kCr && consumed <= kMaxItemBytes) {
            bytes.append(char(c));
            c = next();
        }
        c = skipToSeparator(c);
        while (bytes.endsWith(kSpace)) bytes.chop(1);
    }
    if (c == -2) return fail(m_file.errorString());
    if (consumed > kMaxItemBytes)
        return fail(QStringLiteral("Item %1 is too long for a face file").arg(m_itemsRead + 1));

    if (++m_itemsRead == kFaceFileItems) m_file.close();  // nothing after it is ever read
    *item = withoutControlChars(unescapeQuotes(cp932::decode(bytes)));
    return true;
}

QString FaceFileReader::errorString() const {
    return m_error;
}

namespace {
// Reads the items in file order, each into the place `into` gives for its index (nullptr:
// read and dropped), until the first failure.
template <class Place>
FaceFileProgress readItems(const QString& path, QString* error, Place into) {
    FaceFileProgress progress;
    FaceFileReader reader(path);
    if (!isPlainFile(path)) {
        if (error) *error = QStringLiteral("Not a face file: %1").arg(path);
        return progress;
    }
    if (!reader.open()) {
        if (error) *error = reader.errorString();
        return progress;
    }
    progress.opened = true;
    QString dropped;
    for (; progress.items < kFaceFileItems; ++progress.items) {
        QString* item = into(progress.items);
        if (!reader.readItem(item ? item : &dropped)) {
            if (error) *error = reader.errorString();
            break;
        }
    }
    return progress;
}

QString* headerItem(FaceFileHeader* out, int index) {
    switch (index - kao::kSlots * kao::kColumns) {
        case 0:
            return &out->author;
        case 1:
            return &out->memo;
        case 2:
            return &out->version;
        default:
            return nullptr;
    }
}
}  // namespace

FaceFileProgress readFaceFilePart(const QString& path, FaceFileData* out, QString* error) {
    return readItems(path, error, [out](int index) {
        if (index < kao::kSlots * kao::kColumns)
            return &out->faces[index / kao::kColumns][index % kao::kColumns];
        return headerItem(out, index);
    });
}

FaceFileProgress readFaceFileHeader(const QString& path, FaceFileHeader* out, QString* error) {
    return readItems(path, error, [out](int index) { return headerItem(out, index); });
}

bool readFaceFile(const QString& path, FaceFileData* out, QString* error) {
    return readFaceFilePart(path, out, error).complete();
}

}  // namespace store

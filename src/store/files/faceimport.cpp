// SPDX-License-Identifier: MIT
#include "store/files/faceimport.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include "store/files/cp932.h"
#include "store/files/plaintext.h"

namespace store {

namespace {

constexpr char16_t kReplacement = u'\uFFFD';
constexpr QChar kTab = QLatin1Char('\t');
// Header lines of the dictionary tools' exports; a dictionary's other lines that begin with
// '!' are comments.
constexpr QLatin1StringView kMsImeHeader("!Microsoft IME");
constexpr QLatin1StringView kAtokHeaders[] = {QLatin1StringView("!!ATOK"),
                                              QLatin1StringView("!!DICUT")};
constexpr QChar kComment = QLatin1Char('!');

struct Decoded {
    QString text;
    ImportEncoding encoding = ImportEncoding::Utf8;
    // Bytes cut off in the middle of a character: the last line is incomplete.
    bool truncated = false;
    // The decoder put U+FFFD where it found no character.
    bool replacements = false;
};

// UTF-16 by hand: a cut or malformed file must show where it is broken.
QString decodeUtf16(QByteArrayView bytes, bool bigEndian, bool* truncated) {
    const qsizetype units = bytes.size() / 2;
    QString out;
    out.reserve(units);
    auto unit = [&](qsizetype i) -> char16_t {
        const auto hi = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 0 : 1)]);
        const auto lo = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 1 : 0)]);
        return char16_t(hi << 8 | lo);
    };
    *truncated = bytes.size() % 2 != 0;
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 < units && QChar::isLowSurrogate(unit(i + 1))) {
                out += QChar(u);
                out += QChar(unit(++i));
            } else if (i + 1 == units) {
                *truncated = true;
            } else {
                out += QChar(kReplacement);
            }
        } else if (QChar::isLowSurrogate(u)) {
            out += QChar(kReplacement);
        } else {
            out += QChar(u);
        }
    }
    return out;
}

Decoded decode(QByteArrayView bytes) {
    Decoded d;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes = bytes.sliced(3);
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool big = bytes.startsWith("\xFE\xFF");
        d.encoding = big ? ImportEncoding::Utf16BE : ImportEncoding::Utf16LE;
        d.text = decodeUtf16(bytes.sliced(2), big, &d.truncated);
        d.replacements = true;
        return d;
    }
    // The mark was taken off above: one more at the start is the first face's own.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                    QStringConverter::Flag::ConvertInitialBom);
    d.text = utf8.decode(bytes);
    if (!utf8.hasError()) return d;
    d.encoding = ImportEncoding::Cp932;
    d.text = cp932::decode(bytes);
    // Byte 0xFF stands for a quote in face files only; here it is no character.
    d.text.replace(QChar(cp932::kAnsi255), QChar(kReplacement));
    d.replacements = true;
    return d;
}

QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) continue;
        lines << text.sliced(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size()) lines << text.sliced(start);
    return lines;
}

bool isBlank(const QString& line) {
    return withoutControlChars(line).trimmed().isEmpty();
}

bool isDictionary(const QStringList& lines) {
    for (const QString& line : lines) {
        if (isBlank(line)) continue;
        // The first line with text decides on a header; any entry line decides too.
        if (line.startsWith(kMsImeHeader)) return true;
        for (QLatin1StringView header : kAtokHeaders)
            if (line.startsWith(header)) return true;
        break;
    }
    for (const QString& line : lines)
        if (!line.startsWith(kComment) && line.count(kTab) >= 2) return true;
    return false;
}

// Collects faces in order, each once, merging their readings.
class Collector final {
  public:
    explicit Collector(FaceImport& out) : m_out(out) {}

    enum Taken { Yes, NoFace, BeyondLimit };

    Taken add(const QString& rawFace, const QString& rawReading) {
        const QString face = withoutControlChars(rawFace);
        const QString reading = withoutControlChars(rawReading).trimmed();
        if (face.trimmed().isEmpty() || face.size() > kMaxImportFaceLength ||
            reading.size() > kMaxImportReadingLength)
            return NoFace;
        auto it = m_index.constFind(face);
        if (it == m_index.cend()) {
            // No more can be kept anyway; a face seen before still gains its readings.
            if (m_out.faces.size() >= kMaxUserFaces) return BeyondLimit;
            it = m_index.insert(face, m_out.faces.size());
            m_out.faces.append({face, {}});
        }
        QStringList& readings = m_out.faces[*it].readings;
        if (!reading.isEmpty() && !readings.contains(reading)) readings << reading;
        return Yes;
    }

  private:
    FaceImport& m_out;
    QHash<QString, qsizetype> m_index;
};

}  // namespace

FaceImport parseFaceImport(QByteArrayView bytes) {
    FaceImport out;
    Decoded decoded = decode(bytes);
    out.encoding = decoded.encoding;
    QStringList lines = splitLines(decoded.text);
    // A line cut off inside a character is not the face it began.
    if (decoded.truncated && !lines.isEmpty() && !decoded.text.endsWith(QLatin1Char('\n')) &&
        !decoded.text.endsWith(QLatin1Char('\r'))) {
        if (!isBlank(lines.constLast())) ++out.skipped;
        lines.removeLast();
    }
    out.format = isDictionary(lines) ? ImportFormat::Dictionary : ImportFormat::List;

    Collector faces(out);
    const QString partOfSpeech = QStringLiteral(u"顔文字");
    for (const QString& line : lines) {
        if (isBlank(line)) continue;
        if (decoded.replacements && line.contains(QChar(kReplacement))) {
            ++out.skipped;
            continue;
        }
        const QStringList fields = line.split(kTab);
        Collector::Taken taken = Collector::NoFace;
        if (out.format == ImportFormat::Dictionary) {
            if (line.startsWith(kComment)) continue;
            if (fields.size() >= 3 && fields.at(2).contains(partOfSpeech))
                taken = faces.add(fields.at(1), fields.at(0));
        } else if (fields.size() <= 2) {
            taken = faces.add(fields.at(0), fields.value(1));
        }
        if (taken == Collector::NoFace) ++out.skipped;
        if (taken == Collector::BeyondLimit) ++out.beyondLimit;
    }
    return out;
}

bool readFaceImport(const QString& path, FaceImport* out, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QFileInfo info(path);
    // Only plain files: a pipe or a device could block or never end.
    if (!info.isFile()) return fail(QStringLiteral("%1 is not a file").arg(path));
    if (info.size() > kMaxImportBytes)
        return fail(QStringLiteral("%1 is too large for a face list").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());
    // The size may have changed since it was looked at: never read past the limit.
    const QByteArray bytes = file.read(kMaxImportBytes + 1);
    if (file.error() != QFileDevice::NoError) return fail(file.errorString());
    if (bytes.size() > kMaxImportBytes)
        return fail(QStringLiteral("%1 is too large for a face list").arg(path));
    *out = parseFaceImport(bytes);
    return true;
}

int countNewFaces(const FaceImport& import, const QSet<QString>& known) {
    int n = 0;
    for (const FaceReadings& f : import.faces)
        if (!known.contains(f.face)) ++n;
    return n;
}

}  // namespace store

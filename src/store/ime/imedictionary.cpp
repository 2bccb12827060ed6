// SPDX-License-Identifier: MIT
#include "store/ime/imedictionary.h"

#include <QSet>
#include <QStringEncoder>

#include "kao/kana.h"
#include "store/files/plaintext.h"

namespace store {

namespace {

// Writes faces and their readings as text that input methods and other tools can load. The two
// dictionary exports share dictionaryLines() and differ in line ends, header and encoding, while
// the quick phrase and plain list exports walk the faces themselves. Each path strips control
// characters from a face first, because a tab or line end inside it would break the line format,
// and skips faces left blank.
constexpr char kTab = '\t';
constexpr char kLf = '\n';
// The header line the dictionary tool writes first, and looks for when it imports.
constexpr char kMsImeHeader[] = "!Microsoft IME Dictionary Tool";

// Each face with the readings a dictionary can file it under: kana only, in hiragana, each
// pair once.
template <typename Entry>
void forEachKanaEntry(const FaceReadingsList& faces, Entry entry) {
    // Pairs are compared after conversion, so two readings with the same dictionary form give one
    // entry.
    QSet<QPair<QString, QString>> seen;
    for (const FaceReadings& f : faces) {
        const QString face = withoutControlChars(f.face);
        if (face.trimmed().isEmpty()) continue;
        for (const QString& r : f.readings) {
            const QString reading = kao::dictionaryReading(r);
            if (reading.isEmpty()) continue;
            if (!seen.contains({reading, face})) {
                seen.insert({reading, face});
                entry(reading, face);
            }
        }
    }
}

QString dictionaryLines(const FaceReadingsList& faces, const QString& lineEnd) {
    QString out;
    forEachKanaEntry(faces, [&](const QString& reading, const QString& face) {
        // The field order is the one parseFaceImport() documents for dictionaries: reading, word,
        // part of speech.
        out += reading + QLatin1Char(kTab) + face + QLatin1Char(kTab) +
               QString::fromUtf16(kFacePartOfSpeech) + lineEnd;
    });
    return out;
}

}  // namespace

QByteArray quickPhraseValue(const QString& face) {
    QByteArray out("\"");
    for (char c : withoutControlChars(face).toUtf8()) {
        // Working on single bytes is fine here, as UTF-8 uses no ASCII byte inside a longer
        // sequence. A face a"b is written as "a\"b".
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + '"';
}

QByteArray quickPhraseText(const FaceReadingsList& faces) {
    QByteArray out;
    QSet<QPair<QString, QString>> seen;
    for (const FaceReadings& f : faces) {
        const QString face = withoutControlChars(f.face);
        if (face.trimmed().isEmpty()) continue;
        for (const QString& reading : f.readings) {
            for (const QString& key : kao::typedKeys(reading)) {
                // One reading can have several typed keys, and different readings can share one,
                // so duplicates are judged by key and not by reading.
                if (seen.contains({key, face})) continue;
                seen.insert({key, face});
                out += key.toLatin1() + ' ' + quickPhraseValue(face) + kLf;
            }
        }
    }
    return out;
}

QByteArray mozcDictionaryText(const FaceReadingsList& faces) {
    return dictionaryLines(faces, QStringLiteral("\n")).toUtf8();
}

QByteArray msImeDictionaryText(const FaceReadingsList& faces) {
    const QString crlf = QStringLiteral("\r\n");
    const QString text = QLatin1String(kMsImeHeader) + crlf + dictionaryLines(faces, crlf);
    // The encoder puts the byte order mark in front, ahead of the header line.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return utf16.encode(text);
}

QByteArray faceListText(const FaceReadingsList& faces) {
    QString out;
    for (const FaceReadings& f : faces) {
        const QString face = withoutControlChars(f.face);
        if (face.trimmed().isEmpty()) continue;
        // Tells whether a reading was written. A face with two readings takes two lines; one whose
        // readings are all blank still gets a line of its own, without a tab.
        bool any = false;
        for (const QString& r : f.readings) {
            const QString reading = withoutControlChars(r).trimmed();
            if (reading.isEmpty()) continue;
            out += face + QLatin1Char(kTab) + reading + QLatin1Char(kLf);
            any = true;
        }
        if (!any) out += face + QLatin1Char(kLf);
    }
    QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::WriteBom);
    return utf8.encode(out);
}

int dictionaryEntryCount(const FaceReadingsList& faces) {
    int n = 0;
    // Counts with the same walk that writes the dictionaries, so the number matches their entry
    // lines, the header not included.
    forEachKanaEntry(faces, [&n](const QString&, const QString&) { ++n; });
    return n;
}

}  // namespace store

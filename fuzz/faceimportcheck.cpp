// SPDX-License-Identifier: MIT
#include "faceimportcheck.h"

#include <QSet>
#include <QStringDecoder>
#include <algorithm>

#include "fuzzsupport.h"
#include "store/ime/imedictionary.h"

namespace fuzz {

namespace {

bool hasControl(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// A first face that looks like a dictionary's header line turns a list into a dictionary.
bool startsLikeHeader(const store::FaceReadingsList& faces) {
    if (faces.isEmpty()) return false;
    const QString& first = faces.first().face;
    return first.startsWith(QLatin1String("!Microsoft IME")) ||
           first.startsWith(QLatin1String("!!ATOK")) || first.startsWith(QLatin1String("!!DICUT"));
}

void checkWriters(const store::FaceReadingsList& faces) {
    const QByteArray phrases = store::quickPhraseText(faces);
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(phrases);
    if (utf8.hasError()) fail("the quick-phrase text is not UTF-8");
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (hasControl(line)) fail("a quick-phrase line holds a control character");
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        if (space <= 0 || !line.endsWith(QLatin1Char('"')) ||
            line.at(space + 1) != QLatin1Char('"'))
            fail("a quick-phrase line is not key \"face\"");
    }
    const int entries = store::dictionaryEntryCount(faces);
    if (store::mozcDictionaryText(faces).count('\n') != entries)
        fail("the dictionary text has not one line an entry");
    store::msImeDictionaryText(faces);
}

}  // namespace

void checkImport(const store::FaceImport& got) {
    if (got.skipped < 0) fail("a negative skip count");
    if (got.faces.size() > store::kMaxUserFaces) fail("more faces than the cap");
    QSet<QString> seen;
    for (const store::FaceReadings& f : got.faces) {
        if (f.face.trimmed().isEmpty()) fail("a blank face");
        if (f.face.size() > store::kMaxImportFaceLength) fail("a face past the length limit");
        if (hasControl(f.face)) fail("a control character in a face");
        if (seen.contains(f.face)) fail("a face taken twice");
        seen.insert(f.face);
        for (const QString& r : f.readings) {
            if (r.isEmpty() || r != r.trimmed()) fail("an empty or untrimmed reading");
            if (r.size() > store::kMaxImportReadingLength) fail("a reading past the limit");
            if (hasControl(r)) fail("a control character in a reading");
            if (f.readings.count(r) != 1) fail("a reading taken twice");
        }
    }
    checkWriters(got.faces);
    if (startsLikeHeader(got.faces)) return;
    const store::FaceImport back = store::parseFaceImport(store::faceListText(got.faces));
    if (back.faces != got.faces || back.skipped != 0)
        fail("the face list written from an import reads back different");
}

}  // namespace fuzz

// SPDX-License-Identifier: MIT
#include "kao/facelibrary.h"

#include <QHash>
#include <QSet>
#include <limits>

namespace kao {

namespace {

// A face keeps at most this many readings, and as many tags.
constexpr quint16 kMaxWords = std::numeric_limits<quint16>::max();

// "thumbs_up" in the file is the phrase "thumbs up".
QString phraseOf(QStringView joined) {
    // Empty parts are dropped, so "thumbs__up" and "thumbs_up_" become "thumbs up" as well.
    return joined.toString().split(u'_', Qt::SkipEmptyParts).join(u' ');
}

}  // namespace

// TAB passes because parse() runs this over a whole line, where TAB separates the fields.
bool hasControlChars(QStringView text) {
    for (QChar c : text)
        if (c != u'\t' &&
            (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format))
            return true;
    return false;
}

// Goes through the lines once. A category line applies to the faces after it, since each face
// takes the last category read so far.
FaceLibrary FaceLibrary::parse(QByteArrayView utf8, QStringList* problems) {
    FaceLibrary out;
    const auto problem = [problems](int line, const char* what) {
        if (problems) *problems << QStringLiteral("line %1: %2").arg(line).arg(QLatin1String(what));
    };
    // Views into the decoded file while it is read; the library copies what it keeps.
    const QString text = QString::fromUtf8(utf8);
    // The keys must view text and not out.m_text, whose buffer may move while it grows.
    QSet<QStringView> seen;
    QHash<QStringView, quint32> wordIds;  // readings and tags repeat across hundreds of faces
    out.m_text.reserve(text.size());
    const auto appendText = [&out](QStringView part) {
        // Taken before the append, so the offset is where the part will begin.
        const Span span{quint32(out.m_text.size()), quint32(part.size())};
        out.m_text += part;
        return span;
    };
    // A phrase's text is not in the file as written ("thumbs_up"), so it is keyed by a copy.
    QHash<QString, quint32> phraseIds;
    // Gives the id of a word, storing its text only the first time. The id is the word's position
    // in m_words, so the size before the append is the id of the new word.
    const auto intern = [&out, &appendText](auto& ids, const auto& key) {
        auto it = ids.constFind(key);
        if (it == ids.constEnd()) {
            it = ids.insert(key, quint32(out.m_words.size()));
            out.m_words << appendText(key);
        }
        return *it;
    };
    // Appends the ids of a field's words to m_wordIds and returns how many went in; readingIds()
    // and tagIds() depend on that count.
    const auto addWords = [&](QStringView field) {
        quint16 count = 0;
        for (QStringView word : field.split(u' ', Qt::SkipEmptyParts)) {
            if (count == kMaxWords) break;
            // A word of nothing but "_" would turn into an empty phrase.
            if (word.count(u'_') == word.size()) continue;
            if (word.contains(u'_'))
                out.m_wordIds << intern(phraseIds, phraseOf(word));
            else
                out.m_wordIds << intern(wordIds, word);
            ++count;
        }
        return count;
    };
    const auto countWords = [](QStringView field) {
        return field.split(u' ', Qt::SkipEmptyParts).size();
    };

    int lineNumber = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++lineNumber;
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
        // The line must end in "]" too, so a face that starts with "[" and is followed by its
        // readings is still read as a face.
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            out.m_categories << line.sliced(1, line.size() - 2).trimmed().toString();
            continue;
        }
        const QList<QStringView> fields = line.split(u'\t');
        // value() gives an empty view for a field that is absent, so a line may leave out its
        // tags.
        const QStringView face = fields.value(0);
        if (out.m_categories.isEmpty()) {
            problem(lineNumber, "a face before the first category");
        } else if (face.trimmed().isEmpty()) {
            problem(lineNumber, "no face");
        } else if (fields.size() > 3 || hasControlChars(line)) {
            problem(lineNumber, "control characters");
        } else if (countWords(fields.value(1)) == 0) {
            problem(lineNumber, "no reading");
        } else if (seen.contains(face)) {
            problem(lineNumber, "a face seen before");
        } else {
            // Only a usable line gets here, so a refused one does not bar the same face further
            // down.
            seen.insert(face);
            Face entry;
            entry.face = appendText(face);
            entry.category = int(out.m_categories.size()) - 1;
            // Read before addWords() appends anything, and the readings go in before the tags:
            // tagIds() looks for the tags right behind the readings.
            entry.firstWord = quint32(out.m_wordIds.size());
            entry.readings = addWords(fields.value(1));
            entry.tags = addWords(fields.value(2));
            out.m_faces << entry;
        }
    }
    out.m_text.squeeze();
    out.m_faces.squeeze();
    out.m_words.squeeze();
    out.m_wordIds.squeeze();
    return out;
}

// The span points into m_wordIds, so it must not outlive the library; i must be below size().
std::span<const quint32> FaceLibrary::readingIds(int i) const {
    const Face& face = m_faces.at(i);
    return {m_wordIds.constData() + face.firstWord, face.readings};
}

// With firstWord 10 and 2 readings, the tags start at 12.
std::span<const quint32> FaceLibrary::tagIds(int i) const {
    const Face& face = m_faces.at(i);
    return {m_wordIds.constData() + face.firstWord + face.readings, face.tags};
}

LibraryFace FaceLibrary::at(int i) const {
    const auto strings = [this](std::span<const quint32> ids) {
        QStringList out;
        out.reserve(qsizetype(ids.size()));
        for (quint32 id : ids) out << word(id).toString();
        return out;
    };
    return {faceText(i).toString(), strings(readingIds(i)), strings(tagIds(i)), category(i)};
}

}  // namespace kao

// SPDX-License-Identifier: MIT
#include "kao/facelibrary.h"

#include <QSet>

namespace kao {

namespace {

bool hasControlChars(QStringView text) {
    for (QChar c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
    return false;
}

// Readings and tags repeat across hundreds of faces: each text is kept once and shared.
QStringList words(QStringView field, QSet<QString>& pool) {
    QStringList out;
    for (QStringView word : field.split(u' ', Qt::SkipEmptyParts)) {
        auto it = pool.constFind(word.toString());
        if (it == pool.constEnd()) it = pool.insert(word.toString());
        out << *it;
    }
    return out;
}

}  // namespace

FaceLibrary FaceLibrary::parse(QByteArrayView utf8, QStringList* problems) {
    FaceLibrary out;
    QSet<QString> seen;
    QSet<QString> pool;
    const auto problem = [problems](int line, const char* what) {
        if (problems) *problems << QStringLiteral("line %1: %2").arg(line).arg(QLatin1String(what));
    };
    const QString text = QString::fromUtf8(utf8);
    int lineNumber = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++lineNumber;
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            out.m_categories << line.sliced(1, line.size() - 2).trimmed().toString();
            continue;
        }
        const QList<QStringView> fields = line.split(u'\t');
        LibraryFace face;
        face.face = fields.value(0).toString();
        face.readings = words(fields.value(1), pool);
        face.tags = words(fields.value(2), pool);
        if (out.m_categories.isEmpty()) {
            problem(lineNumber, "a face before the first category");
        } else if (face.face.trimmed().isEmpty()) {
            problem(lineNumber, "no face");
        } else if (fields.size() > 3 || hasControlChars(line.toString().remove(u'\t'))) {
            problem(lineNumber, "control characters");
        } else if (face.readings.isEmpty()) {
            problem(lineNumber, "no reading");
        } else if (seen.contains(face.face)) {
            problem(lineNumber, "a face seen before");
        } else {
            face.category = int(out.m_categories.size()) - 1;
            seen.insert(face.face);
            out.m_faces << face;
        }
    }
    return out;
}

}  // namespace kao

// SPDX-License-Identifier: MIT
#include "kao/searchlexicon.h"

#include <QSet>
#include <algorithm>

#include "kao/facelibrary.h"
#include "kao/kana.h"

namespace kao {

bool SearchLexicon::isReading(QStringView word) {
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) {
        return (c.unicode() >= 0x3041 && c.unicode() <= 0x3096) || c == u'ー';
    });
}

SearchLexicon SearchLexicon::parse(QByteArrayView utf8, QStringList* problems) {
    SearchLexicon out;
    const auto problem = [problems](int line, const char* what) {
        if (problems) *problems << QStringLiteral("line %1: %2").arg(line).arg(QLatin1String(what));
    };
    const QString text = QString::fromUtf8(utf8);
    QSet<QString> seen;
    int lineNumber = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++lineNumber;
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
        const QList<QStringView> fields = line.split(u'\t');
        Entry entry;
        entry.spelling = foldForSearch(fields.value(0)).simplified();
        for (QStringView word : fields.value(1).split(u' ', Qt::SkipEmptyParts))
            entry.words << foldForSearch(word).replace(u'_', u' ');
        if (fields.size() != 2 || hasControlChars(line)) {
            problem(lineNumber, "not a spelling, a tab and words");
        } else if (entry.spelling.isEmpty() || entry.words.isEmpty()) {
            problem(lineNumber, "no spelling or no words");
        } else if (seen.contains(entry.spelling)) {
            problem(lineNumber, "a spelling seen before");
        } else {
            seen.insert(entry.spelling);
            out.m_entries << entry;
        }
    }
    std::sort(out.m_entries.begin(), out.m_entries.end(),
              [](const Entry& a, const Entry& b) { return a.spelling < b.spelling; });
    out.m_entries.squeeze();
    return out;
}

qsizetype SearchLexicon::lowerBound(QStringView text) const {
    const auto it =
        std::lower_bound(m_entries.cbegin(), m_entries.cend(), text,
                         [](const Entry& e, QStringView t) { return QStringView(e.spelling) < t; });
    return it - m_entries.cbegin();
}

const QStringList* SearchLexicon::wordsFor(QStringView spelling) const {
    const qsizetype at = lowerBound(spelling);
    if (at < m_entries.size() && m_entries.at(at).spelling == spelling)
        return &m_entries.at(at).words;
    return nullptr;
}

QList<const SearchLexicon::Entry*> SearchLexicon::startingWith(QStringView text) const {
    QList<const Entry*> out;
    for (qsizetype at = lowerBound(text);
         at < m_entries.size() && m_entries.at(at).spelling.startsWith(text); ++at)
        out << &m_entries.at(at);
    return out;
}

const SearchLexicon::Entry* SearchLexicon::longestBeginning(QStringView text) const {
    // Few spellings begin a text; each shorter beginning is looked up once.
    for (qsizetype size = text.size(); size > 0; --size)
        if (const qsizetype at = lowerBound(text.left(size));
            at < m_entries.size() && m_entries.at(at).spelling == text.left(size))
            return &m_entries.at(at);
    return nullptr;
}

}  // namespace kao

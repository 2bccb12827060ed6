// SPDX-License-Identifier: MIT
// The shipped search lexicon against the shipped library: every word it leads to is one
// the library has, so no spelling leads nowhere.
#include <QFile>
#include <QSet>
#include <QTest>

#include "kao/facelibrary.h"
#include "kao/kana.h"
#include "kao/searchlexicon.h"

using namespace Qt::StringLiterals;

// Loads both data files once and then checks the lexicon against the library. initTestCase() fills
// the shared members: the parsed lexicon, the problems found while parsing, and two sets gathered
// from every face, one of readings and one of tags. The later tests only read these members, and
// Qt Test skips them if initTestCase() fails.
class TestSearchWords final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QFile words(QStringLiteral(PICORAN_SEARCH_WORDS));
        QFile library(QStringLiteral(PICORAN_FACE_LIBRARY));
        QVERIFY(words.open(QIODevice::ReadOnly));
        QVERIFY(library.open(QIODevice::ReadOnly));
        m_lexicon = kao::SearchLexicon::parse(words.readAll(), &m_problems);
        const kao::FaceLibrary faces = kao::FaceLibrary::parse(library.readAll());
        for (int i = 0; i < faces.size(); ++i) {
            const kao::LibraryFace face = faces.at(i);
            for (const QString& reading : face.readings) m_readings.insert(reading);
            // Tags go in folded but readings as they are, so a tag word in the lexicon must
            // already be in folded form to be found.
            for (const QString& tag : face.tags) m_tags.insert(kao::foldForSearch(tag));
        }
    }

    void parsesWithoutProblems() {
        QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join(u'\n')));
        QVERIFY(!m_lexicon.isEmpty());
    }

    void everyWordIsTheLibrarys() {
        QStringList missing;
        for (const kao::SearchLexicon::Entry& entry : m_lexicon.entries())
            for (const QString& word : entry.words) {
                const bool reading = kao::SearchLexicon::isReading(word);
                // Each word is looked up in one set only, so a reading that exists merely as a tag
                // still counts as missing.
                if (!(reading ? m_readings : m_tags).contains(word))
                    missing << entry.spelling + u" → "_s + word;
            }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
    }

  private:
    kao::SearchLexicon m_lexicon;
    QStringList m_problems;
    QSet<QString> m_readings;
    QSet<QString> m_tags;
};

QTEST_GUILESS_MAIN(TestSearchWords)
#include "tst_searchwords.moc"

// SPDX-License-Identifier: MIT
#include <fontconfig/fontconfig.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "kao/facelibrary.h"
#include "store/files/datafiles.h"

using namespace Qt::StringLiterals;

// The library shipped in data/, checked as a user of the picker would need it: every face
// findable, none twice, nothing that could upset a terminal it is pasted into.
class TestFaceLibrary final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void parsesWithoutProblems();
    void facesAreDistinctAndClean();
    void noTwinsByWidthOrSpacing();
    void readingsAreHiraganaAndTagsEnglish();
    void tagsAreWholeWords();
    void enoughFacesAndCategories();
    void everyCharacterHasAFont();
    void loadedFromNextToTheExecutable();

  private:
    QByteArray m_bytes;
    kao::FaceLibrary m_library;
    QStringList m_problems;
};

void TestFaceLibrary::initTestCase() {
    QFile file(QStringLiteral(PICORAN_FACE_LIBRARY));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    m_bytes = file.readAll();
    m_library = kao::FaceLibrary::parse(m_bytes, &m_problems);
}

void TestFaceLibrary::parsesWithoutProblems() {
    QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join(u'\n')));
    QVERIFY(QString::fromUtf8(m_bytes).toUtf8() == m_bytes);  // valid UTF-8
    QVERIFY(!m_bytes.startsWith("\xEF\xBB\xBF"));
}

void TestFaceLibrary::facesAreDistinctAndClean() {
    QSet<QString> seen;
    for (int i = 0; i < m_library.size(); ++i) {
        const kao::LibraryFace face = m_library.at(i);
        QVERIFY2(!seen.contains(face.face), qPrintable(face.face));
        seen.insert(face.face);
        QCOMPARE(face.face.trimmed(), face.face);
        for (QChar c : face.face) {
            const QChar::Category cat = c.category();
            QVERIFY2(cat != QChar::Other_Control && cat != QChar::Other_Format &&
                         cat != QChar::Other_NotAssigned && c != QChar::ReplacementCharacter,
                     qPrintable(face.face));
        }
    }
    // No control byte anywhere in the file but the line ends and the field separators.
    for (char byte : m_bytes) QVERIFY(uchar(byte) >= 0x20 || byte == '\n' || byte == '\t');
}

// (^o^) and (＾o＾), or ( ´ ▽ ` ) and (´▽｀), are one face to a user: kept twice they fill
// the first page with copies and drift apart in readings and category.
void TestFaceLibrary::noTwinsByWidthOrSpacing() {
    QHash<QString, QString> firstOf;
    QStringList twins;
    for (int i = 0; i < m_library.size(); ++i) {
        const QString face = m_library.at(i).face;
        QString key = face.normalized(QString::NormalizationForm_KC);
        key.removeIf([](QChar c) { return c.isSpace(); });
        const auto it = firstOf.constFind(key);
        if (it == firstOf.constEnd())
            firstOf.insert(key, face);
        else
            twins << *it + u" = "_s + face;
    }
    QVERIFY2(twins.isEmpty(), qPrintable(twins.join(u", "_s)));
}

void TestFaceLibrary::readingsAreHiraganaAndTagsEnglish() {
    static const QRegularExpression hiragana(QStringLiteral("^[\\x{3041}-\\x{3096}ー]+$"));
    static const QRegularExpression english(QStringLiteral("^[a-z]+( [a-z]+)*$"));
    for (int i = 0; i < m_library.size(); ++i) {
        const kao::LibraryFace face = m_library.at(i);
        QVERIFY2(!face.readings.isEmpty(), qPrintable(face.face));
        QVERIFY2(!face.tags.isEmpty(), qPrintable(face.face));
        for (const QString& reading : face.readings)
            QVERIFY2(hiragana.match(reading).hasMatch(), qPrintable(face.face + u' ' + reading));
        for (const QString& tag : face.tags)
            QVERIFY2(english.match(tag).hasMatch(), qPrintable(face.face + u' ' + tag));
    }
}

// A tag found alone must mean something alone: "up" or "it" split from "thumbs up" or
// "here it comes" would bring those faces up for any query that happens to hold them.
void TestFaceLibrary::tagsAreWholeWords() {
    static const QSet<QString> fragments{u"a"_s,   u"an"_s, u"the"_s, u"it"_s, u"up"_s,
                                         u"out"_s, u"of"_s, u"to"_s,  u"in"_s, u"on"_s,
                                         u"at"_s,  u"is"_s, u"and"_s, u"or"_s, u"around"_s};
    QStringList offenders;
    for (int i = 0; i < m_library.size(); ++i) {
        const kao::LibraryFace face = m_library.at(i);
        for (const QString& tag : face.tags)
            if (fragments.contains(tag)) offenders << face.face + u' ' + tag;
    }
    QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(u", "_s)));
}

void TestFaceLibrary::enoughFacesAndCategories() {
    QVERIFY2(m_library.size() >= 500, qPrintable(QString::number(m_library.size())));
    QVERIFY(m_library.categories().size() >= 12);
    QList<int> perCategory(m_library.categories().size(), 0);
    for (int i = 0; i < m_library.size(); ++i) ++perCategory[m_library.category(i)];
    for (int i = 0; i < perCategory.size(); ++i)
        QVERIFY2(perCategory.at(i) >= 20, qPrintable(m_library.categories().at(i)));
}

// The picker draws what no font has as boxes. Qt falls back through fontconfig, so a
// character counts as drawable when any font fontconfig lists has it; combining marks and
// variation selectors too, as a shaper without them shows a box or drops the mark.
void TestFaceLibrary::everyCharacterHasAFont() {
    QVERIFY(FcInit());
    FcPattern* everything = FcPatternCreate();
    FcObjectSet* charsets = FcObjectSetBuild(FC_CHARSET, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, everything, charsets);
    FcObjectSetDestroy(charsets);
    FcPatternDestroy(everything);
    QVERIFY(fonts);
    FcCharSet* covered = FcCharSetCreate();
    for (int i = 0; i < fonts->nfont; ++i) {
        FcCharSet* charset = nullptr;
        if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch)
            FcCharSetMerge(covered, charset, nullptr);
    }
    FcFontSetDestroy(fonts);
    QStringList offenders;
    QSet<char32_t> reported;
    for (int i = 0; i < m_library.size(); ++i) {
        const QString face = m_library.at(i).face;
        for (char32_t c : face.toUcs4()) {
            if (FcCharSetHasChar(covered, c) || reported.contains(c)) continue;
            reported.insert(c);
            const QString code = QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
            offenders << QStringLiteral("U+%1 in %2").arg(code, face);
        }
    }
    FcCharSetDestroy(covered);
    QVERIFY2(offenders.isEmpty(), qPrintable(QStringLiteral("no installed font has ") +
                                             offenders.join(QStringLiteral(", "))));
}

void TestFaceLibrary::loadedFromNextToTheExecutable() {
    QString path;
    const kao::FaceLibrary loaded = store::loadFaceLibrary(&path);
    QCOMPARE(QFileInfo(path).absolutePath(), QCoreApplication::applicationDirPath());
    QCOMPARE(loaded.size(), m_library.size());
}

QTEST_GUILESS_MAIN(TestFaceLibrary)
#include "tst_facelibrary.moc"

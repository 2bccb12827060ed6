// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <span>

namespace kao {

/** True when the text holds control or format characters other than TAB. */
bool hasControlChars(QStringView text);

/** One face of the library with what it is found by. */
struct LibraryFace {
    QString face;
    /** Hiragana readings, in the order the library gives them. */
    QStringList readings;
    /** English words and phrases ("thumbs up"). */
    QStringList tags;
    /** Index into FaceLibrary::categories(). */
    int category = 0;
};

/**
 * The faces shipped with the program, grouped into categories. The text form: UTF-8
 * lines; "#" starts a comment line; "[name]" starts a category; every other non-empty
 * line is face, TAB, readings separated by spaces, TAB, tags separated by spaces. A tag
 * of several words joins them with "_" ("thumbs_up"), read as one phrase ("thumbs up").
 *
 * The texts are kept packed in one buffer, each distinct reading or tag once; faces are
 * reached by their position.
 */
class FaceLibrary final {
  public:
    /**
     * Reads the text form. Lines that cannot be used (no face, no reading, a face before
     * any category, control characters, a face seen before) are skipped and described in
     * problems, one line each with its line number.
     */
    static FaceLibrary parse(QByteArrayView utf8, QStringList* problems = nullptr);

    const QStringList& categories() const { return m_categories; }
    int size() const { return int(m_faces.size()); }
    bool isEmpty() const { return m_faces.isEmpty(); }

    /** The face at i with its readings and tags, made on request. */
    LibraryFace at(int i) const;
    /** The text of the face at i, valid as long as the library is. */
    QStringView faceText(int i) const { return view(m_faces.at(i).face); }
    /** The category of the face at i, an index into categories(). */
    int category(int i) const { return m_faces.at(i).category; }

    /** Distinct readings and tags: a word id names one. */
    QStringView word(quint32 id) const { return view(m_words.at(id)); }
    int wordCount() const { return int(m_words.size()); }
    /** The ids of the readings of the face at i, in the library's order. */
    std::span<const quint32> readingIds(int i) const;
    /** The ids of the tags of the face at i. */
    std::span<const quint32> tagIds(int i) const;

  private:
    struct Span {
        quint32 offset = 0;
        quint32 size = 0;
    };
    struct Face {
        Span face;
        quint32 firstWord = 0;  // into m_wordIds: the readings, then the tags
        quint16 readings = 0;
        quint16 tags = 0;
        int category = 0;
    };
    QStringView view(Span span) const { return QStringView(m_text).sliced(span.offset, span.size); }

    QStringList m_categories;
    QString m_text;
    QList<Face> m_faces;
    QList<Span> m_words;
    QList<quint32> m_wordIds;
};

}  // namespace kao

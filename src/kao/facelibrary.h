// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace kao {

/** One face of the library with what it is found by. */
struct LibraryFace {
    QString face;
    /** Hiragana readings, in the order the library gives them. */
    QStringList readings;
    /** English words. */
    QStringList tags;
    /** Index into FaceLibrary::categories(). */
    int category = 0;
};

/**
 * The faces shipped with the program, grouped into categories. The text form: UTF-8
 * lines; "#" starts a comment line; "[name]" starts a category; every other non-empty
 * line is face, TAB, readings separated by spaces, TAB, tags separated by spaces.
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
    const QList<LibraryFace>& faces() const { return m_faces; }
    bool isEmpty() const { return m_faces.isEmpty(); }

  private:
    QStringList m_categories;
    QList<LibraryFace> m_faces;
};

}  // namespace kao

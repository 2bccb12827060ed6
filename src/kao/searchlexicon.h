// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kao {

/**
 * What the words people search with stand for in the face library: kanji spellings and
 * other words an input method produces (笑顔, 嬉しい, ぴえん) lead to the library's
 * readings, English synonyms (kitty, scared, thank you) to its tags.
 *
 * The text form: UTF-8 lines, "#" starts a comment line, every other non-empty line is a
 * spelling, TAB, the words it stands for separated by spaces: hiragana words are readings,
 * the others tags, "_" joining the words of a tag's phrase (table_flip). A spelling may
 * hold spaces ("thank you").
 */
class SearchLexicon final {
  public:
    struct Entry {
        /** The spelling as searched: folded (lower case, katakana as hiragana). */
        QString spelling;
        /** The readings and tags, folded, in the order given. */
        QStringList words;
    };

    /**
     * Reads the text form. Lines without a spelling or words, with control characters, or
     * with a spelling seen before, are skipped and described in problems with their number.
     */
    static SearchLexicon parse(QByteArrayView utf8, QStringList* problems = nullptr);

    bool isEmpty() const { return m_entries.isEmpty(); }
    /** Every entry, ordered by spelling. */
    const QList<Entry>& entries() const { return m_entries; }

    /** The words the folded spelling stands for; nullptr when it is not known. */
    const QStringList* wordsFor(QStringView spelling) const;
    /** The entries whose spelling begins with the folded text, in order. */
    QList<const Entry*> startingWith(QStringView text) const;
    /** The entry with the longest spelling that begins the folded text, or nullptr. */
    const Entry* longestBeginning(QStringView text) const;

    /** True for a word that names a reading (hiragana and ー only), not a tag. */
    static bool isReading(QStringView word);

  private:
    qsizetype lowerBound(QStringView text) const;

    QList<Entry> m_entries;
};

}  // namespace kao

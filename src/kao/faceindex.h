// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <limits>
#include <memory>

namespace kao {

class FaceLibrary;
class SearchLexicon;

/** How often and how lately the user sent a face. */
struct FaceUse {
    int count = 0;
    /** 0 for the face sent last, 1 for the one before, and so on. */
    int recency = std::numeric_limits<int>::max();
};

/** The user's sent faces by their text. */
using FaceUses = QHash<QString, FaceUse>;

/** How well a face matched; the better ranks come first. */
enum class MatchRank {
    /** A reading is the query (as kana), or a tag is the query. */
    Exact,
    /** A reading or a tag begins with the query. */
    Prefix,
    /**
     * The query goes on past a reading or a tag (an ending, a longer word), or begins
     * with a spelling the lexicon knows.
     */
    Longer,
    /** The face holds the query's characters, or a word of the query matches only so. */
    Other,
};

/** One face found: its entry in the index and how it matched. */
struct SearchHit {
    int entry = 0;
    MatchRank rank = MatchRank::Other;
    bool operator==(const SearchHit&) const = default;
};

/**
 * Every face the picker can find, with readings and tags in their folded form, and the
 * search over them. Entries keep the order they were added in.
 */
class FaceIndex final {
  public:
    /**
     * Adds a face, or gives an entry already holding it more readings and tags. Readings
     * may be kana or romaji. Returns the entry; an empty face is not added (-1).
     */
    int add(const QString& face, const QStringList& readings, const QStringList& tags = {});
    /** Adds every face of the library in its order, with its category. */
    void addLibrary(const FaceLibrary& library);
    /** What kanji spellings and English synonyms stand for; none by default. */
    void setLexicon(std::shared_ptr<const SearchLexicon> lexicon) {
        m_lexicon = std::move(lexicon);
    }

    int size() const { return int(m_entries.size()); }
    /** The face of an entry, as it is sent. */
    QString face(int entry) const { return view(m_entries.at(entry).face).toString(); }
    /** The entry's readings in the form they are matched in (hiragana, see looseKana()). */
    QStringList readings(int entry) const;
    /** The library category of the entry's face (see addLibrary()), or -1. */
    int category(int entry) const { return m_entries.at(entry).category; }
    /** The entry holding the face, or -1. */
    int find(QStringView face) const;
    /** Gives back the room kept for more entries, once everything is added. */
    void squeeze();

    /**
     * The faces the query finds: readings by prefix (romaji and katakana count as kana),
     * tags by word prefix, the library's category by its name, faces by their own
     * characters, and what the lexicon says kanji and synonyms stand for. Every word of
     * the query must match. Best rank first; within a rank the faces sent most, then most
     * recently, then the user's own faces, then those whose first reading or tag matched,
     * then the order of the index; on the first page no more than two faces of one kind
     * (the same readings, tags and category) that the user never sent. An empty query
     * finds nothing.
     */
    QList<SearchHit> search(QStringView query, const FaceUses& uses = {}) const;

  private:
    // Every text lives in m_text; entries and words refer to it by offset and size.
    struct Span {
        quint32 offset = 0;
        quint32 size = 0;
    };
    struct Entry {
        Span face;
        Span folded;
        quint32 firstWord = 0;  // into m_words: the readings, then the tags
        quint16 readings = 0;
        quint16 tags = 0;
        int category = -1;
        // Faces alike in readings, tags and category share it.
        quint32 kind = 0;
        bool own = false;      // added on its own, not from the library
        bool phrases = false;  // a tag of several words ("thumbs up")
    };
    struct Words;

    QStringView view(Span span) const { return QStringView(m_text).sliced(span.offset, span.size); }
    Span append(QStringView text);
    int entryFor(QStringView face);
    void addWords(int entry, const QList<Span>& readings, const QList<Span>& tags);
    void insertIntoTable(int entry);

    QString m_text;
    QList<Entry> m_entries;
    QList<Span> m_words;
    // Each category's name and the words it is made of ("笑う・嬉しい": 笑う, 嬉しい), folded.
    QList<QStringList> m_categoryWords;
    std::shared_ptr<const SearchLexicon> m_lexicon;
    // Open addressing by the face's hash: entry + 1, 0 for a free place.
    QList<quint32> m_table;
};

}  // namespace kao

// SPDX-License-Identifier: MIT
#include "kao/faceindex.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "kao/facelibrary.h"
#include "kao/kana.h"

namespace kao {

namespace {

// Plain code-unit comparison: the texts are folded already, and Qt's general comparison
// is most of the time a keystroke takes.
bool hasPrefix(QStringView text, QStringView prefix) {
    // An empty view may carry no data pointer at all, which memcmp must not see.
    return prefix.isEmpty() ||
           (text.size() >= prefix.size() &&
            std::memcmp(text.data(), prefix.data(), size_t(prefix.size()) * sizeof(QChar)) == 0);
}

// One word of a query in the forms it is compared in.
struct Term {
    QString text;
    QString kana;
    QStringList pending;
    QString pendingStarts;
    bool complete = true;

    explicit Term(QString folded) : text(std::move(folded)) {
        const RomajiKana converted = romajiToKana(text);
        kana = converted.kana;
        pending = pendingKana(converted.pending);
        complete = converted.pending.isEmpty();
        for (const QString& p : pending)
            if (!pendingStarts.contains(p.front())) pendingStarts += p.front();
    }

    bool readingPrefix(QStringView reading) const {
        if ((complete && kana.isEmpty()) || !hasPrefix(reading, kana)) return false;
        if (complete) return true;
        const QStringView rest = reading.sliced(kana.size());
        // Most readings fail on their first kana; only those are compared in full.
        if (rest.isEmpty() || !pendingStarts.contains(rest.front())) return false;
        return std::any_of(pending.cbegin(), pending.cend(),
                           [rest](const QString& p) { return hasPrefix(rest, p); });
    }

    // words: the entry's readings, then its tags, as views.
    template <typename Words>
    std::optional<MatchRank> rankOf(const Words& readings, const Words& tags) const {
        std::optional<MatchRank> best;
        for (QStringView reading : readings) {
            if (complete && !kana.isEmpty() && reading == kana) return MatchRank::Exact;
            if (readingPrefix(reading)) best = MatchRank::Prefix;
        }
        for (QStringView tag : tags) {
            if (tag == text) return MatchRank::Exact;
            if (hasPrefix(tag, text)) best = MatchRank::Prefix;
        }
        return best;
    }
};

}  // namespace

// A run of an entry's words as views into the index's text.
struct FaceIndex::Words {
    const QChar* text;
    const Span* first;
    const Span* last;

    struct Iterator {
        const QChar* text;
        const Span* at;
        QStringView operator*() const { return QStringView(text + at->offset, at->size); }
        Iterator& operator++() {
            ++at;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at != other.at; }
    };
    Iterator begin() const { return {text, first}; }
    Iterator end() const { return {text, last}; }
};

FaceIndex::Span FaceIndex::append(QStringView text) {
    const Span span{quint32(m_text.size()), quint32(text.size())};
    m_text += text;
    return span;
}

int FaceIndex::find(QStringView face) const {
    if (m_table.isEmpty()) return -1;
    const size_t mask = size_t(m_table.size()) - 1;
    for (size_t at = qHash(face) & mask;; at = (at + 1) & mask) {
        const quint32 held = m_table.at(qsizetype(at));
        if (held == 0) return -1;
        if (view(m_entries.at(held - 1).face) == face) return int(held - 1);
    }
}

void FaceIndex::insertIntoTable(int entry) {
    // Kept at most half full, so a search for a face missing ends soon.
    if (m_table.size() < 2 * (entry + 1)) {
        m_table = QList<quint32>(qMax<qsizetype>(64, m_table.size() * 2), 0);
        for (int e = 0; e < entry; ++e) insertIntoTable(e);
    }
    const size_t mask = size_t(m_table.size()) - 1;
    size_t at = qHash(view(m_entries.at(entry).face)) & mask;
    while (m_table.at(qsizetype(at)) != 0) at = (at + 1) & mask;
    m_table[qsizetype(at)] = quint32(entry + 1);
}

int FaceIndex::entryFor(QStringView face) {
    const int found = find(face);
    if (found >= 0) return found;
    Entry entry;
    entry.face = append(face);
    const QString folded = foldForSearch(face);
    entry.folded = folded == face ? entry.face : append(folded);
    entry.firstWord = quint32(m_words.size());
    m_entries.append(entry);
    insertIntoTable(int(m_entries.size()) - 1);
    return int(m_entries.size()) - 1;
}

void FaceIndex::addWords(int entry, const QList<Span>& readings, const QList<Span>& tags) {
    Entry& e = m_entries[entry];
    const auto has = [this](const QList<Span>& in, Span word) {
        return std::any_of(in.cbegin(), in.cend(),
                           [&](Span other) { return view(other) == view(word); });
    };
    QList<Span> allReadings = m_words.mid(e.firstWord, e.readings);
    QList<Span> allTags = m_words.mid(e.firstWord + e.readings, e.tags);
    const qsizetype before = allReadings.size() + allTags.size();
    // The counts are 16 bits wide; words past that many are not kept.
    constexpr qsizetype kMaxWords = std::numeric_limits<quint16>::max();
    for (Span word : readings)
        if (word.size > 0 && allReadings.size() < kMaxWords && !has(allReadings, word))
            allReadings << word;
    for (Span word : tags)
        if (word.size > 0 && allTags.size() < kMaxWords && !has(allTags, word)) allTags << word;
    if (allReadings.size() + allTags.size() == before) return;
    // An entry's words are kept together; one given more words later moves to the end.
    if (e.firstWord + e.readings + e.tags == quint32(m_words.size())) m_words.resize(e.firstWord);
    e.firstWord = quint32(m_words.size());
    e.readings = quint16(allReadings.size());
    e.tags = quint16(allTags.size());
    m_words << allReadings << allTags;
}

int FaceIndex::add(const QString& face, const QStringList& readings, const QStringList& tags) {
    if (face.isEmpty()) return -1;
    const int entry = entryFor(face);
    QList<Span> readingSpans, tagSpans;
    for (const QString& reading : readings) readingSpans << append(readingForm(reading));
    for (const QString& tag : tags) tagSpans << append(foldForSearch(tag).trimmed());
    addWords(entry, readingSpans, tagSpans);
    return entry;
}

void FaceIndex::addLibrary(const FaceLibrary& library) {
    m_entries.reserve(m_entries.size() + library.size());
    // Each distinct word of the library is folded and kept once, as a reading and as a tag.
    constexpr quint32 kNotYet = std::numeric_limits<quint32>::max();
    QList<Span> asReading(library.wordCount(), Span{kNotYet, 0});
    QList<Span> asTag(library.wordCount(), Span{kNotYet, 0});
    QList<Span> readings, tags;
    for (int i = 0; i < library.size(); ++i) {
        const int entry = entryFor(library.faceText(i));
        if (m_entries.at(entry).category < 0) m_entries[entry].category = library.category(i);
        readings.clear();
        tags.clear();
        for (quint32 id : library.readingIds(i)) {
            if (asReading.at(id).offset == kNotYet)
                asReading[id] = append(readingForm(library.word(id)));
            readings << asReading.at(id);
        }
        for (quint32 id : library.tagIds(i)) {
            if (asTag.at(id).offset == kNotYet)
                asTag[id] = append(foldForSearch(library.word(id)).trimmed());
            tags << asTag.at(id);
        }
        addWords(entry, readings, tags);
    }
}

QStringList FaceIndex::readings(int entry) const {
    const Entry& e = m_entries.at(entry);
    QStringList out;
    for (quint32 i = 0; i < e.readings; ++i) out << view(m_words.at(e.firstWord + i)).toString();
    return out;
}

void FaceIndex::squeeze() {
    m_text.squeeze();
    m_entries.squeeze();
    m_words.squeeze();
}

QList<SearchHit> FaceIndex::search(QStringView query, const FaceUses& uses) const {
    QList<SearchHit> hits;
    const QString folded = foldForSearch(query).trimmed();
    if (folded.isEmpty()) return hits;
    const Term whole(folded);
    QList<Term> words;
    const QList<QStringView> parts = QStringView(folded).split(u' ', Qt::SkipEmptyParts);
    if (parts.size() > 1)
        for (QStringView part : parts) words.append(Term(part.toString()));

    const QChar* text = m_text.constData();
    const Span* spans = m_words.constData();
    for (int i = 0; i < int(m_entries.size()); ++i) {
        const Entry& e = m_entries.at(i);
        const Words readings{text, spans + e.firstWord, spans + e.firstWord + e.readings};
        const Words tags{text, readings.last, readings.last + e.tags};
        const QStringView face(text + e.folded.offset, e.folded.size);
        std::optional<MatchRank> rank = whole.rankOf(readings, tags);
        if (!rank && face.contains(folded)) rank = MatchRank::Other;
        if (!rank && !words.isEmpty() &&
            std::all_of(words.cbegin(), words.cend(), [&](const Term& w) {
                return w.rankOf(readings, tags) || face.contains(w.text);
            }))
            rank = MatchRank::Other;
        if (rank) hits.append(SearchHit{i, *rank});
    }

    // The user's sent faces by entry, so ordering needs no text of its own.
    QHash<int, FaceUse> useOf;
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        if (const int entry = find(it.key()); entry >= 0) useOf.insert(entry, it.value());
    struct Keyed {
        SearchHit hit;
        FaceUse use;
    };
    QList<Keyed> keyed;
    keyed.reserve(hits.size());
    for (const SearchHit& hit : hits) keyed.append(Keyed{hit, useOf.value(hit.entry)});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.hit.rank != b.hit.rank) return a.hit.rank < b.hit.rank;
        if (a.use.count != b.use.count) return a.use.count > b.use.count;
        return a.use.recency < b.use.recency;
    });
    for (int i = 0; i < int(keyed.size()); ++i) hits[i] = keyed.at(i).hit;
    return hits;
}

}  // namespace kao

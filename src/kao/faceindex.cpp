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

// The original when folding left it as it was, so the index shares the library's texts
// instead of holding copies.
QString sharedIfSame(const QString& original, QString folded) {
    return folded == original ? original : folded;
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

    bool readingPrefix(const QString& reading) const {
        if ((complete && kana.isEmpty()) || !hasPrefix(reading, kana)) return false;
        if (complete) return true;
        const QStringView rest = QStringView(reading).sliced(kana.size());
        // Most readings fail on their first kana; only those are compared in full.
        if (rest.isEmpty() || !pendingStarts.contains(rest.front())) return false;
        return std::any_of(pending.cbegin(), pending.cend(),
                           [rest](const QString& p) { return hasPrefix(rest, p); });
    }

    std::optional<MatchRank> rankOf(const QStringList& readings, const QStringList& tags) const {
        std::optional<MatchRank> best;
        for (const QString& reading : readings) {
            if (complete && !kana.isEmpty() && reading == kana) return MatchRank::Exact;
            if (readingPrefix(reading)) best = MatchRank::Prefix;
        }
        for (const QString& tag : tags) {
            if (tag == text) return MatchRank::Exact;
            if (hasPrefix(tag, text)) best = MatchRank::Prefix;
        }
        return best;
    }
};

}  // namespace

int FaceIndex::add(const QString& face, const QStringList& readings, const QStringList& tags) {
    if (face.isEmpty()) return -1;
    int entry = m_byFace.value(face, -1);
    if (entry < 0) {
        entry = int(m_entries.size());
        m_entries.append(Entry{face, sharedIfSame(face, foldForSearch(face)), {}, {}});
        m_byFace.insert(face, entry);
    }
    Entry& e = m_entries[entry];
    for (const QString& reading : readings) {
        const QString folded = sharedIfSame(reading, readingForm(reading));
        if (!folded.isEmpty() && !e.readings.contains(folded)) e.readings << folded;
    }
    for (const QString& tag : tags) {
        const QString folded = sharedIfSame(tag, foldForSearch(tag).trimmed());
        if (!folded.isEmpty() && !e.tags.contains(folded)) e.tags << folded;
    }
    return entry;
}

void FaceIndex::addLibrary(const FaceLibrary& library) {
    m_entries.reserve(m_entries.size() + library.faces().size());
    for (const LibraryFace& face : library.faces()) add(face.face, face.readings, face.tags);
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

    for (int i = 0; i < int(m_entries.size()); ++i) {
        const Entry& e = m_entries.at(i);
        std::optional<MatchRank> rank = whole.rankOf(e.readings, e.tags);
        if (!rank && e.folded.contains(folded)) rank = MatchRank::Other;
        if (!rank && !words.isEmpty() &&
            std::all_of(words.cbegin(), words.cend(), [&e](const Term& w) {
                return w.rankOf(e.readings, e.tags) || e.folded.contains(w.text);
            }))
            rank = MatchRank::Other;
        if (rank) hits.append(SearchHit{i, *rank});
    }

    struct Keyed {
        SearchHit hit;
        FaceUse use;
    };
    QList<Keyed> keyed;
    keyed.reserve(hits.size());
    for (const SearchHit& hit : hits)
        keyed.append(Keyed{hit, uses.value(m_entries.at(hit.entry).face)});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.hit.rank != b.hit.rank) return a.hit.rank < b.hit.rank;
        if (a.use.count != b.use.count) return a.use.count > b.use.count;
        return a.use.recency < b.use.recency;
    });
    for (int i = 0; i < int(keyed.size()); ++i) hits[i] = keyed.at(i).hit;
    return hits;
}

}  // namespace kao

// SPDX-License-Identifier: MIT
#include "kao/faceindex.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "kao/facelibrary.h"
#include "kao/kana.h"
#include "kao/searchlexicon.h"

namespace kao {

namespace {

// Plain code-unit comparison: the texts are folded already, and Qt's general comparison
// is most of the time a keystroke takes.
bool hasPrefix(QStringView text, QStringView prefix) {
    // An empty view may carry no data pointer at all, which memcmp must not see. Most
    // comparisons fail on the first character, so that one is looked at first.
    return prefix.isEmpty() ||
           (text.size() >= prefix.size() && text.front() == prefix.front() &&
            std::memcmp(text.data(), prefix.data(), size_t(prefix.size()) * sizeof(QChar)) == 0);
}

bool hasSpace(QStringView text) {
    return std::find(text.begin(), text.end(), u' ') != text.end();
}

// QString::contains() for the few characters a word may begin with, without a call.
bool holds(const QString& few, QChar c) {
    return std::find(few.cbegin(), few.cend(), c) != few.cend();
}

bool isEnglish(QStringView word) {
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || c == u'\'' || c == u'-';
    });
}

// Endings that follow a word without changing which face is meant, in the loose form.
const QStringList& kanaEndings() {
    static const QStringList endings = [] {
        QStringList out;
        for (const char16_t* ending :
             {u"ています", u"ている",   u"ていた", u"てる",   u"しました", u"します", u"しちゃった",
              u"ました",   u"ません",   u"ます",   u"でした", u"です",     u"した",   u"して",
              u"なさい",   u"ちゃった", u"ちゃう", u"だった", u"だよ",     u"だね",   u"だ",
              u"って",     u"った",     u"よ",     u"ね",     u"な",       u"ー"})
            out << looseKana(QStringView(ending));
        return out;
    }();
    return endings;
}

// The word without the endings it may carry (びっくりしたよ: びっくりした, びっくり).
QStringList kanaStems(QStringView kana) {
    QStringList out;
    QStringView stem = kana;
    for (int round = 0; round < 2; ++round) {
        const QStringList& endings = kanaEndings();
        const auto ending = std::find_if(
            endings.cbegin(), endings.cend(),
            [stem](const QString& e) { return stem.size() > e.size() + 1 && stem.endsWith(e); });
        if (ending == endings.cend()) break;
        stem.chop(ending->size());
        out << stem.toString();
    }
    return out;
}

// What an English word may be the form of: crying, smiling, hugged, puppies, cats.
QStringList englishStems(const QString& word) {
    QStringList out;
    const auto add = [&out](const QString& stem) {
        if (stem.size() >= 2 && !out.contains(stem)) out << stem;
    };
    const auto undouble = [&add](const QString& stem) {
        if (stem.size() >= 3 && stem.back() == stem.at(stem.size() - 2)) add(stem.chopped(1));
    };
    if (word.size() < 4) return out;
    if (word.endsWith(u"ing")) {
        add(word.chopped(3));
        add(word.chopped(3) + u'e');
        undouble(word.chopped(3));
    }
    if (word.endsWith(u"ied") || word.endsWith(u"ies")) add(word.chopped(3) + u'y');
    if (word.endsWith(u"ed")) {
        add(word.chopped(2));
        add(word.chopped(1));
        undouble(word.chopped(2));
    }
    if (word.endsWith(u"es")) add(word.chopped(2));
    if (word.endsWith(u's') && !word.endsWith(u"ss")) add(word.chopped(1));
    if (word.endsWith(u"ly")) add(word.chopped(2));
    return out;
}

// How well one word matched a face, and whether only a later reading or tag did.
struct Found {
    MatchRank rank = MatchRank::Other;
    bool later = false;
};

// One way the romaji or kana of a query word may be meant, in the loose form.
struct Form {
    QString raw;  // the kana as converted, for the lexicon
    QString kana;
    QStringList pending;
    QString pendingStarts;
    bool complete = true;

    Form(const RomajiKana& converted, QString rawKana)
        : raw(std::move(rawKana)), kana(looseKana(raw)), complete(converted.pending.isEmpty()) {
        for (const QString& p : pendingKana(converted.pending)) {
            pending << looseKana(p);
            if (!pendingStarts.contains(pending.back().front()))
                pendingStarts += pending.back().front();
        }
    }

    bool readingPrefix(QStringView reading) const {
        if ((complete && kana.isEmpty()) || !hasPrefix(reading, kana)) return false;
        if (complete) return true;
        const QStringView rest = reading.sliced(kana.size());
        // Most readings fail on their first kana; only those are compared in full.
        if (rest.isEmpty() || !holds(pendingStarts, rest.front())) return false;
        return std::any_of(pending.cbegin(), pending.cend(),
                           [rest](const QString& p) { return hasPrefix(rest, p); });
    }

    // The query goes on past the reading: an ending, or a word not much longer.
    bool goesOnPast(QStringView reading) const {
        if (reading.size() < 2 || kana.size() <= reading.size() || !hasPrefix(kana, reading))
            return false;
        const QStringView rest = QStringView(kana).sliced(reading.size());
        return rest.size() <= reading.size() + 1 || kanaEndings().contains(rest);
    }
};

// One word of a query in every form it is compared in.
struct Term {
    struct Target {
        QString word;
        MatchRank rank;
    };

    QString text;
    QList<Form> forms;
    bool english = false;
    // Two letters are more often an English word than the start of a reading (ok, no, so):
    // the readings they begin come after the tags, and a pending consonant begins none.
    bool readingPrefixes = true;
    QStringList stems;             // of the kana: readings they begin match
    QStringList tagStems;          // of the English word: tags they equal match
    QList<Target> readingTargets;  // what the lexicon says the word stands for
    QList<Target> tagTargets;
    QList<std::optional<MatchRank>> categoryRanks;
    QString readingStarts;
    QString tagStarts;

    // words: also the readings and categories, not only the tags.
    Term(QString folded, const SearchLexicon* lexicon, const QList<QStringList>& categories,
         bool words = true)
        : text(std::move(folded)), english(isEnglish(text)) {
        readingPrefixes = !(english && text.size() == 2);
        for (const RomajiKana& converted : words ? romajiReadings(text) : QList<RomajiKana>{}) {
            const QString& kana = converted.kana;
            forms.append(Form(converted, kana));
            // は and わ sound alike at the end of a greeting (こんにちは, konnichiwa).
            if (forms.back().complete && kana.size() >= 3 &&
                (kana.endsWith(u'は') || kana.endsWith(u'わ'))) {
                QString other = kana;
                other.back() = kana.endsWith(u'は') ? u'わ' : u'は';
                forms.append(Form(converted, other));
            }
        }
        for (const Form& form : std::as_const(forms))
            if (form.complete)
                for (const QString& stem : kanaStems(form.kana))
                    if (!stems.contains(stem)) stems << stem;
        if (english) tagStems = englishStems(text);
        if (lexicon) lookUp(*lexicon);
        // Every way a reading or a tag can match begins with one of these characters.
        const auto addStart = [](QString& starts, QStringView word) {
            if (!word.isEmpty() && !starts.contains(word.front())) starts += word.front();
        };
        for (const Form& form : std::as_const(forms)) {
            addStart(readingStarts, form.kana);
            if (form.kana.isEmpty())
                for (QChar c : form.pendingStarts) addStart(readingStarts, QStringView(&c, 1));
        }
        for (const QString& stem : std::as_const(stems)) addStart(readingStarts, stem);
        for (const Target& target : std::as_const(readingTargets))
            addStart(readingStarts, target.word);
        addStart(tagStarts, text);
        for (const QString& stem : std::as_const(tagStems)) addStart(tagStarts, stem);
        for (const Target& target : std::as_const(tagTargets)) addStart(tagStarts, target.word);
        categoryRanks.reserve(categories.size());
        for (const QStringList& words : categories) {
            std::optional<MatchRank> rank;
            for (const QString& word : words) {
                if (word == text)
                    rank = MatchRank::Exact;
                else if (!english && !rank && word.startsWith(text))
                    rank = MatchRank::Prefix;
            }
            categoryRanks << rank;
        }
    }

    void addTargets(const QStringList& words, MatchRank rank) {
        for (const QString& word : words) {
            const bool reading = SearchLexicon::isReading(word);
            QList<Target>& targets = reading ? readingTargets : tagTargets;
            const QString form = reading ? looseKana(word) : word;
            const auto held = std::find_if(targets.begin(), targets.end(),
                                           [&](const Target& t) { return t.word == form; });
            if (held == targets.end())
                targets.append(Target{form, rank});
            else
                held->rank = qMin(held->rank, rank);
        }
    }

    void lookUp(const SearchLexicon& lexicon) {
        QStringList spellings{text};
        for (const Form& form : std::as_const(forms))
            if (form.complete && !spellings.contains(form.raw)) spellings << form.raw;
        for (const QString& spelling : std::as_const(spellings)) {
            if (const QStringList* words = lexicon.wordsFor(spelling))
                addTargets(*words, MatchRank::Exact);
            if (spelling.size() >= (english ? 3 : 2))
                for (const SearchLexicon::Entry* entry : lexicon.startingWith(spelling))
                    if (entry->spelling != spelling) addTargets(entry->words, MatchRank::Prefix);
            if (!isEnglish(spelling))
                if (const SearchLexicon::Entry* entry = lexicon.longestBeginning(spelling);
                    entry && entry->spelling.size() < spelling.size())
                    addTargets(entry->words, MatchRank::Longer);
        }
        for (const QString& stem : std::as_const(tagStems))
            if (const QStringList* words = lexicon.wordsFor(stem))
                addTargets(*words, MatchRank::Longer);
    }

    template <typename Words>
    // phrases: some tag of the face is a phrase of several words.
    std::optional<Found> match(const Words& readings, const Words& tags, int category,
                               bool phrases) const {
        std::optional<Found> best;
        const auto offer = [&best](MatchRank rank, int at) {
            if (!best || rank < best->rank)
                best = Found{rank, at > 0};
            else if (rank == best->rank && at == 0)
                best->later = false;
        };
        const auto done = [&best] {
            return best && best->rank == MatchRank::Exact && !best->later;
        };
        int at = 0;
        for (QStringView reading : readings) {
            if (reading.isEmpty() || !holds(readingStarts, reading.front())) {
                ++at;
                continue;
            }
            for (const Form& form : forms) {
                if (form.complete && !form.kana.isEmpty() && reading == form.kana)
                    offer(MatchRank::Exact, at);
                else if ((readingPrefixes || form.complete) && form.readingPrefix(reading))
                    offer(readingPrefixes ? MatchRank::Prefix : MatchRank::Longer, at);
                else if (form.goesOnPast(reading))
                    offer(MatchRank::Longer, at);
            }
            for (const QString& stem : stems)
                if (hasPrefix(reading, stem)) offer(MatchRank::Longer, at);
            for (const Target& target : readingTargets)
                if (reading == target.word) offer(target.rank, at);
            if (done()) return best;
            ++at;
        }
        at = 0;
        for (QStringView tag : tags) {
            if (tag.isEmpty() || (!holds(tagStarts, tag.front()) && !(phrases && hasSpace(tag)))) {
                ++at;
                continue;
            }
            if (tag == text) {
                offer(MatchRank::Exact, at);
            } else if (hasPrefix(tag, text)) {
                offer(MatchRank::Prefix, at);
            } else if (phrases && hasSpace(tag)) {
                // A word inside a phrase ("up" of "thumbs up").
                for (QStringView word : tag.split(u' ', Qt::SkipEmptyParts).mid(1)) {
                    if (word == text)
                        offer(MatchRank::Exact, at);
                    else if (hasPrefix(word, text))
                        offer(MatchRank::Prefix, at);
                }
            } else if (english && tag.size() >= 3 && text.size() > tag.size() &&
                       text.size() - tag.size() <= 3 && hasPrefix(text, tag))
                offer(MatchRank::Longer, at);
            for (const QString& stem : tagStems)
                if (tag == stem) offer(MatchRank::Longer, at);
            for (const Target& target : tagTargets)
                if (tag == target.word) offer(target.rank, at);
            if (done()) return best;
            ++at;
        }
        if (category >= 0 && category < categoryRanks.size() && categoryRanks.at(category))
            offer(*categoryRanks.at(category), 0);
        return best;
    }
};

// Adjacent words the lexicon knows as one spelling ("thank you") are one word.
QStringList queryWords(QStringView folded, const SearchLexicon* lexicon) {
    const QList<QStringView> parts = folded.split(u' ', Qt::SkipEmptyParts);
    QStringList out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        qsizetype joined = 1;
        if (lexicon)
            for (qsizetype n = qMin<qsizetype>(3, parts.size() - i); n > 1 && joined == 1; --n) {
                QStringList phrase;
                for (qsizetype k = 0; k < n; ++k) phrase << parts.at(i + k).toString();
                if (lexicon->wordsFor(phrase.join(u' '))) joined = n;
            }
        QStringList phrase;
        for (qsizetype k = 0; k < joined; ++k) phrase << parts.at(i + k).toString();
        out << phrase.join(u' ');
        i += joined - 1;
    }
    return out;
}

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
    size_t kind = qHash(e.category);
    for (Span word : std::as_const(allReadings)) kind = qHash(view(word), kind);
    for (Span word : std::as_const(allTags)) kind = qHash(view(word), kind ^ 1);
    e.kind = quint32(kind ^ (kind >> 32));
    e.phrases = std::any_of(allTags.cbegin(), allTags.cend(),
                            [this](Span tag) { return hasSpace(view(tag)); });
}

int FaceIndex::add(const QString& face, const QStringList& readings, const QStringList& tags) {
    if (face.isEmpty()) return -1;
    const qsizetype before = m_entries.size();
    const int entry = entryFor(face);
    if (m_entries.size() > before) m_entries[entry].own = true;
    QList<Span> readingSpans, tagSpans;
    for (const QString& reading : readings) readingSpans << append(looseKana(readingForm(reading)));
    for (const QString& tag : tags) tagSpans << append(foldForSearch(tag).trimmed());
    addWords(entry, readingSpans, tagSpans);
    return entry;
}

void FaceIndex::addLibrary(const FaceLibrary& library) {
    m_entries.reserve(m_entries.size() + library.size());
    if (m_categoryWords.isEmpty())
        for (const QString& name : library.categories()) {
            const QString folded = foldForSearch(name);
            QStringList words{folded};
            for (QStringView part : QStringView(folded).split(u'・', Qt::SkipEmptyParts))
                if (part != folded) words << part.trimmed().toString();
            m_categoryWords << words;
        }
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
                asReading[id] = append(looseKana(readingForm(library.word(id))));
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
    const QString folded = foldForSearch(query).simplified();
    if (folded.isEmpty()) return hits;
    QList<Term> terms;
    for (const QString& word : queryWords(folded, m_lexicon.get()))
        terms.append(Term(word, m_lexicon.get(), m_categoryWords));
    // Several words may also be one phrase of a tag ("thumbs up").
    std::optional<Term> whole;
    if (terms.size() > 1) whole.emplace(folded, nullptr, QList<QStringList>{}, false);

    QList<bool> later;
    const QChar* text = m_text.constData();
    const Span* spans = m_words.constData();
    for (int i = 0; i < int(m_entries.size()); ++i) {
        const Entry& e = m_entries.at(i);
        const Words readings{text, spans + e.firstWord, spans + e.firstWord + e.readings};
        const Words tags{text, readings.last, readings.last + e.tags};
        const QStringView face(text + e.folded.offset, e.folded.size);
        std::optional<Found> found;
        if (terms.size() == 1) {
            found = terms.front().match(readings, tags, e.category, e.phrases);
            if (!found && face.contains(folded)) found = Found{};
        } else if (whole && (found = whole->match(readings, tags, e.category, e.phrases))) {
            // the words are one phrase of a tag
        } else if (face.contains(folded)) {
            found = Found{};
        } else {
            for (const Term& term : terms) {
                std::optional<Found> word = term.match(readings, tags, e.category, e.phrases);
                if (!word && face.contains(term.text)) word = Found{};
                if (!word) {
                    found.reset();
                    break;
                }
                // Several words: as good as the worst of them.
                found = found ? Found{qMax(found->rank, word->rank), found->later || word->later}
                              : word;
            }
        }
        if (found) {
            hits.append(SearchHit{i, found->rank});
            later.append(found->later);
        }
    }

    // The user's sent faces by entry, so ordering needs no text of its own.
    QHash<int, FaceUse> useOf;
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        if (const int entry = find(it.key()); entry >= 0) useOf.insert(entry, it.value());
    struct Keyed {
        SearchHit hit;
        FaceUse use;
        bool own;
        bool later;
        quint32 kind;
    };
    QList<Keyed> keyed;
    keyed.reserve(hits.size());
    for (qsizetype i = 0; i < hits.size(); ++i) {
        const Entry& e = m_entries.at(hits.at(i).entry);
        keyed.append(Keyed{hits.at(i), useOf.value(hits.at(i).entry), e.own, later.at(i), e.kind});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.hit.rank != b.hit.rank) return a.hit.rank < b.hit.rank;
        if (a.use.count != b.use.count) return a.use.count > b.use.count;
        if (a.use.recency != b.use.recency) return a.use.recency < b.use.recency;
        if (a.own != b.own) return a.own;
        return !a.later && b.later;
    });

    // The first page shows the range of what was found, not one face made ten times over:
    // library faces alike past the second wait until after it.
    constexpr int kPage = 10;
    constexpr int kAlike = 2;
    QHash<quint32, int> shown;
    QList<SearchHit> page, waiting;
    qsizetype next = 0;
    for (; next < keyed.size() && page.size() < kPage; ++next) {
        const Keyed& k = keyed.at(next);
        int& alike = shown[k.kind];
        if (k.use.count == 0 && !k.own && alike >= kAlike) {
            waiting << k.hit;
        } else {
            ++alike;
            page << k.hit;
        }
    }
    hits = page + waiting;
    for (; next < keyed.size(); ++next) hits << keyed.at(next).hit;
    return hits;
}

}  // namespace kao

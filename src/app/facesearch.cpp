// SPDX-License-Identifier: MIT
#include "app/facesearch.h"

#include <QHash>
#include <QStringList>

#include "kao/defaults.h"
#include "kao/faceeditor.h"
#include "kao/facehistory.h"
#include "kao/kana.h"
#include "kao/kaoslots.h"
#include "store/files/datafiles.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "store/user/searchindex.h"
#include "store/user/userfaces.h"

namespace app {

namespace {

// What the picker searches, read as the program reads it at start-up, from a store that is
// never written: no damaged file is moved aside, nothing is saved.
struct Sources {
    store::SettingsStore store{store::SettingsStore::Access::ReadOnly};
    kao::FaceLibrary library = store::loadFaceLibrary();
    store::SearchSources search;
    store::SentCounts counts;

    Sources() {
        kao::FaceEditor editor;
        kao::KaoSlots faceSlots(editor);
        kao::FaceHistory history;
        store::loadKaoSlots(store, faceSlots);
        store::loadFaceHistory(store, history);
        // A first run seeds the slots before the picker can open; so do we, in memory.
        if (!store
                 .readDate(store::Area::Picoran, QLatin1String(store::keys::kUser),
                           QLatin1String(store::keys::kInitDate))
                 .isValid() &&
            !store.holdsFaces())
            kao::seedDefaults(editor, faceSlots);
        search.slotFaces = faceSlots.faceTexts();
        search.history = history.faces();
        const store::UserFaces userFaces(store);
        search.userFaces = userFaces.faces();
        search.readings = userFaces.readings();
        search.library = &library;
        search.folder = store::searchFolder(store);
        counts = store::loadSentCounts(store);
    }
};

}  // namespace

int searchFaces(const QString& query, int limit, QByteArray* out) {
    Sources sources;
    sources.search.lexicon = std::make_shared<const kao::SearchLexicon>(store::loadSearchLexicon());
    const kao::FaceIndex index = store::buildSearchIndex(sources.search);
    const QList<kao::SearchHit> hits =
        index.search(query, store::faceUses(sources.search.history, sources.counts));
    for (qsizetype i = 0; i < hits.size() && i < limit; ++i)
        *out += index.face(hits.at(i).entry).toUtf8() + '\n';
    return hits.isEmpty() ? 1 : 0;
}

int listFaces(QByteArray* out) {
    Sources sources;
    struct Row {
        QString face;
        QStringList readings;
        QStringList tags;
    };
    QList<Row> rows;
    QHash<QString, qsizetype> rowOf;
    const auto add = [&](const QString& text, const QStringList& readings,
                         const QStringList& tags) {
        const QString face = text.trimmed();
        if (face.isEmpty()) return;
        auto it = rowOf.constFind(face);
        if (it == rowOf.constEnd()) {
            it = rowOf.insert(face, rows.size());
            rows.append(Row{face, {}, {}});
        }
        Row& row = rows[*it];
        for (const QString& r : readings)
            if (!row.readings.contains(r)) row.readings << r;
        for (const QString& t : tags)
            if (!row.tags.contains(t)) row.tags << t;
    };
    const store::SearchSources& s = sources.search;
    for (const QString& face : s.slotFaces) add(face, s.readings.value(face), {});
    for (const QString& face : s.history) add(face, s.readings.value(face.trimmed()), {});
    for (const QString& face : s.userFaces) add(face, s.readings.value(face), {});
    for (auto it = s.readings.cbegin(); it != s.readings.cend(); ++it) add(it.key(), *it, {});
    for (int i = 0; i < sources.library.size(); ++i) {
        const kao::LibraryFace face = sources.library.at(i);
        add(face.face, face.readings, face.tags);
    }
    for (const Row& row : std::as_const(rows)) {
        // A launcher has no input method of its own: the readings come as romaji too.
        QStringList readings = row.readings;
        for (const QString& reading : row.readings) {
            const QString romaji = kao::typedKeys(reading).value(0);
            if (!romaji.isEmpty() && !readings.contains(romaji)) readings << romaji;
        }
        *out +=
            (row.face + u'\t' + readings.join(u' ') + u'\t' + row.tags.join(u' ')).toUtf8() + '\n';
    }
    return 0;
}

}  // namespace app

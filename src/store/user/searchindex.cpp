// SPDX-License-Identifier: MIT
#include "store/user/searchindex.h"

#include <QDir>
#include <QFileInfo>

#include "store/files/facefile.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"

namespace store {

kao::FaceIndex buildSearchIndex(const SearchSources& sources) {
    kao::FaceIndex index;
    index.setLexicon(sources.lexicon);
    for (const QString& face : sources.slotFaces)
        index.add(face.trimmed(), sources.readings.value(face.trimmed()));
    for (const QString& sent : sources.history)
        index.add(sent.trimmed(), sources.readings.value(sent.trimmed()));
    for (const QString& face : sources.userFaces) index.add(face, sources.readings.value(face));
    for (auto it = sources.readings.cbegin(); it != sources.readings.cend(); ++it)
        index.add(it.key(), it.value());
    if (sources.library) index.addLibrary(*sources.library);

    if (!sources.folder.isEmpty() && QFileInfo(sources.folder).isDir()) {
        const QDir folder(sources.folder);
        const QStringList files =
            folder.entryList({QStringLiteral("*.pcr")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QString& name : files.mid(0, kMaxSearchFolderFiles)) {
            FaceFileData data;
            if (!readFaceFile(folder.filePath(name), &data)) continue;
            for (const kao::Kao& face : data.faces) {
                const QString caption = kao::concat(face).trimmed();
                if (!caption.isEmpty()) index.add(caption, {});
            }
        }
    }
    index.squeeze();
    return index;
}

QString searchFolder(const SettingsStore& store) {
    return store.read(Area::Picoran, QLatin1String(keys::kFormFile), QLatin1String(keys::kPath),
                      QString());
}

kao::FaceUses faceUses(const QStringList& history, const SentCounts& counts) {
    kao::FaceUses out;
    for (int i = 0; i < int(history.size()); ++i) {
        const QString face = history.at(i).trimmed();
        if (!out.contains(face)) out.insert(face, kao::FaceUse{qMax(1, counts.value(face)), i});
    }
    return out;
}

}  // namespace store

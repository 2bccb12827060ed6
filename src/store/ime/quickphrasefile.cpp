// SPDX-License-Identifier: MIT
#include "store/ime/quickphrasefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "store/ime/imedictionary.h"

namespace store {

QString quickPhrasePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/fcitx5/data/quickphrase.d/picoran.mb");
}

PhraseFileResult writeQuickPhraseFile(const QString& path, const FaceReadingsList& faces,
                                      QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return PhraseFileResult::Failed;
    };
    const QByteArray bytes = quickPhraseText(faces);
    if (QFile old(path);
        old.open(QIODevice::ReadOnly) && old.size() == bytes.size() && old.readAll() == bytes)
        return PhraseFileResult::Unchanged;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("Cannot make the folder of %1").arg(path));
    // Unbuffered, so that a short write shows in the count instead of being committed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return fail(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return fail(QStringLiteral("Could not write all of %1").arg(path));
    }
    if (!file.commit()) return fail(file.errorString());
    return PhraseFileResult::Changed;
}

PhraseFileResult removeQuickPhraseFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.exists()) return PhraseFileResult::Unchanged;
    if (!file.remove()) {
        if (error) *error = file.errorString();
        return PhraseFileResult::Failed;
    }
    return PhraseFileResult::Changed;
}

}  // namespace store

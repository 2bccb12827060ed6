// SPDX-License-Identifier: MIT
// Writes the seeds that must come from the program's own writers into the two corpus
// folders given: a full face file, and a settings file as a first run leaves it.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "kao/defaults.h"
#include "kao/faceeditor.h"
#include "kao/kaoslots.h"
#include "store/files/facefile.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"

namespace {

int fail(const QString& what) {
    std::fprintf(stderr, "fuzz_seeds: %s\n", qPrintable(what));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: fuzz_seeds FACEFILE_DIR SETTINGS_DIR"));
    const QDir faceDir(args.at(1)), settingsDir(args.at(2));

    kao::FaceEditor editor;
    kao::KaoSlots kaoSlots(editor);
    kao::seedDefaults(editor, kaoSlots);

    store::FaceFileData data;
    for (int k = 0; k < kao::kSlots; ++k) data.faces[k] = kaoSlots.slot(k);
    // A quote, a backslash, a half-width katakana and leading spaces: what the file must keep.
    data.faces[15] = {QStringLiteral("  \""), QStringLiteral("\\"), QStringLiteral("ﾟ"),
                      QStringLiteral("∀"),    QStringLiteral("ﾟ"),  QStringLiteral(","),
                      QStringLiteral("\\"),   QStringLiteral("\" ")};
    data.author = QString::fromLatin1(store::keys::kDefaultNameFile);
    data.memo = QStringLiteral("顔文字のセット");
    data.version = kao::appTitle();
    QString error;
    if (!store::writeFaceFile(faceDir.filePath(QStringLiteral("written.pcr")), data, &error))
        return fail(error);

    QTemporaryDir xdg;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(xdg.path()));
    {
        store::SettingsStore settings;
        using store::Area;
        const QString main = QString::fromLatin1(store::keys::kFormMain);
        const QString rcon = QString::fromLatin1(store::keys::kFormRCon);
        settings.writeTwips(Area::Picoran, main, QString::fromLatin1(store::keys::kTop), 1725);
        settings.writeBool(Area::Picoran, main, QString::fromLatin1(store::keys::kRCon), false);
        settings.writeInt(Area::Picoran, rcon, QString::fromLatin1(store::keys::kClm), 4);
        settings.writeDate(Area::Picoran, QString::fromLatin1(store::keys::kUser),
                           QString::fromLatin1(store::keys::kInitDate),
                           QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
        store::saveBuhinLists(settings, editor);
        store::saveKaoSlots(settings, kaoSlots);
        if (!settings.sync()) return fail(QStringLiteral("the settings were not written"));
        const QString file = settings.fileName(Area::Picoran);
        const QString seed = settingsDir.filePath(QStringLiteral("written.conf"));
        QFile::remove(seed);
        if (!QFile::copy(file, seed)) return fail(QStringLiteral("cannot copy ") + file);
    }
    return 0;
}

// SPDX-License-Identifier: MIT
#include "windows/dialogs/help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace windows {

QStringList helpFileCandidates() {
    const QString name = QString::fromLatin1(kHelpFileName);
    const QString exeDir = QCoreApplication::applicationDirPath();
    QStringList out;
    out << QDir(exeDir).filePath(name)
        << QDir::cleanPath(exeDir + QStringLiteral("/../share/picoran/") + name);
#ifdef PICORAN_DATA_DIR
    out << QDir(QStringLiteral(PICORAN_DATA_DIR)).filePath(name);
#endif
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        out << QDir(dir).filePath(QStringLiteral("picoran/") + name);
    out.removeDuplicates();
    return out;
}

QString helpFile() {
    for (const QString& path : helpFileCandidates())
        if (QFileInfo(path).isFile()) return path;
    return {};
}

void openHelpPage() {
    const QString path = helpFile();
    if (path.isEmpty()) return;
    // The viewer's result is not reported: help that cannot be shown is simply not shown.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace windows

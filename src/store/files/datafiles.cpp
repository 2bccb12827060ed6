// SPDX-License-Identifier: MIT
#include "store/files/datafiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace store {

QStringList dataFileCandidates(const QString& name) {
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

QString findDataFile(const QString& name) {
    for (const QString& path : dataFileCandidates(name))
        if (QFileInfo(path).isFile()) return path;
    return {};
}

namespace {

QByteArray readDataFile(const char* name, QString* path) {
    const QString found = findDataFile(QString::fromLatin1(name));
    if (path) *path = found;
    QFile file(found);
    if (found.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxFaceLibraryBytes)
        return {};
    return file.read(kMaxFaceLibraryBytes);
}

}  // namespace

kao::FaceLibrary loadFaceLibrary(QString* path) {
    return kao::FaceLibrary::parse(readDataFile(kFaceLibraryFileName, path));
}

kao::SearchLexicon loadSearchLexicon(QString* path) {
    return kao::SearchLexicon::parse(readDataFile(kSearchWordsFileName, path));
}

}  // namespace store

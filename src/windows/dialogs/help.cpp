// SPDX-License-Identifier: MIT
#include "windows/dialogs/help.h"

#include <QDesktopServices>
#include <QUrl>

#include "store/files/datafiles.h"

namespace windows {

QStringList helpFileCandidates() {
    return store::dataFileCandidates(QString::fromLatin1(kHelpFileName));
}

QString helpFile() {
    return store::findDataFile(QString::fromLatin1(kHelpFileName));
}

void openHelpPage() {
    const QString path = helpFile();
    if (path.isEmpty()) return;
    // The viewer's result is not reported: help that cannot be shown is simply not shown.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace windows

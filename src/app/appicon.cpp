// SPDX-License-Identifier: MIT
#include "app/appicon.h"

#include <QStandardPaths>

#include "windows/drag/dragicon.h"

namespace app {

namespace {
const QString kIconName = QStringLiteral("io.github.picoran.Picoran");

// Where an installed copy puts its icon (the package and `cmake --install` alike).
bool iconInstalled() {
    return !QStandardPaths::locate(
                QStandardPaths::GenericDataLocation,
                QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(kIconName))
                .isEmpty();
}
}  // namespace

QIcon applicationIcon() {
    const QIcon drawn(windows::dragHandlePixmap(32));
    return iconInstalled() ? QIcon::fromTheme(kIconName, drawn) : drawn;
}

}  // namespace app

// SPDX-License-Identifier: MIT
#include "desktop/bus/appid.h"

#include <QGuiApplication>

namespace desktop {

QString ownAppId() {
    QString id = QGuiApplication::desktopFileName();
    if (id.endsWith(QLatin1String(".desktop"))) id.chop(8);
    return id;
}

}  // namespace desktop

// SPDX-License-Identifier: MIT
#include "desktop/session/createdesktop.h"

#include <QGuiApplication>

#include "desktop/dummy/dummydesktop.h"
#ifdef PICORAN_HAVE_WAYLAND
#include "desktop/wayland/waylanddesktop.h"
#endif
#ifdef PICORAN_HAVE_X11
#include "desktop/x11/x11desktop.h"
#endif

namespace desktop {

namespace {

std::unique_ptr<Desktop> withFaceCommit(std::unique_ptr<Desktop> desktop) {
    desktop->setFaceCommit(createFaceCommit());
    return desktop;
}

}  // namespace

std::unique_ptr<Desktop> createDesktop(const QString& portalTokenFile) {
    const QString platform = QGuiApplication::platformName();
#ifdef PICORAN_HAVE_WAYLAND
    if (platform == QLatin1String("wayland"))
        return withFaceCommit(std::make_unique<WaylandDesktop>(portalTokenFile));
#else
    (void)portalTokenFile;
#endif
#ifdef PICORAN_HAVE_X11
    if (platform == QLatin1String("xcb")) return withFaceCommit(X11Desktop::openOnFirstUse());
#endif
    return std::make_unique<DummyDesktop>();
}

}  // namespace desktop

#include "desktop/desktop.h"

#include <QClipboard>
#include <QGuiApplication>

#include "desktop/dummy/dummydesktop.h"
#ifdef PICORAN_HAVE_X11
#include "desktop/x11/x11desktop.h"
#endif

namespace desktop {

void copyToClipboards(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    // setText replaces the whole content; terminals paste Shift+Insert from the selection.
    clipboard->setText(text, QClipboard::Clipboard);
    if (clipboard->supportsSelection()) clipboard->setText(text, QClipboard::Selection);
}

std::unique_ptr<Desktop> createDesktop() {
#ifdef PICORAN_HAVE_X11
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return X11Desktop::openOnFirstUse();
#endif
    return std::make_unique<DummyDesktop>();
}

}  // namespace desktop

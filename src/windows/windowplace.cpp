#include "windowplace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "desktop/session.h"
#include "store/keys.h"
#include "store/settingsstore.h"
#include "twips.h"

namespace windows {

using store::Area;
namespace keys = store::keys;

void placeWindow(QWidget& window, const store::SettingsStore& store, const QString& section,
                 int numerator, int denominator) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const QSize free = (screen ? screen->geometry().size() : QSize()) - window.frameSize();
    const double defTop = twips(free.height()) * numerator / denominator;
    const double defLeft = twips(free.width()) * numerator / denominator;
    const double top = store.readTwips(Area::Picoran, section, keys::kTop, defTop);
    const double left = store.readTwips(Area::Picoran, section, keys::kLeft, defLeft);
    window.move(px(left), px(top));
}

void storeWindowPlace(const QWidget& window, store::SettingsStore& store, const QString& section) {
    storeWindowPlace(window.pos(), store, section);
}

void storeWindowPlace(QPoint framePosition, store::SettingsStore& store, const QString& section) {
    // Where the platform cannot say, the stored place stays as it was rather than the origin.
    if (!desktop::windowPlacesKnown(QGuiApplication::platformName())) return;
    store.writeTwips(Area::Picoran, section, keys::kTop, twips(framePosition.y()));
    store.writeTwips(Area::Picoran, section, keys::kLeft, twips(framePosition.x()));
}

}  // namespace windows

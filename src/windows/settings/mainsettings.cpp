// SPDX-License-Identifier: MIT
#include "windows/settings/mainsettings.h"

#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "windows/kit/windowplace.h"

namespace windows {

using store::Area;
namespace keys = store::keys;

// Until setRCon() has stored a value, this reads false and the palette counts as not shown.
bool MainSettings::rcon() const {
    return m_store.readBool(Area::Picoran, keys::kFormMain, keys::kRCon, false);
}

void MainSettings::setRCon(bool shown) {
    m_store.writeBool(Area::Picoran, keys::kFormMain, keys::kRCon, shown);
}

// Options missing from the store read as true, the same defaults the Menus initializers give;
// change both together or a fresh Menus and a first read disagree.
MainSettings::Menus MainSettings::menus() const {
    Menus menus;
    menus.me = m_store.readBool(Area::Picoran, keys::kFormMain, keys::kMnuMe, true);
    menus.mimi = m_store.readBool(Area::Picoran, keys::kFormMain, keys::kMnuMimi, true);
    menus.seiri = m_store.readBool(Area::Picoran, keys::kFormMain, keys::kMnuSeiri, true);
    return menus;
}

// Writes all three options at once, so to change a single one start from menus(): a fresh Menus
// would set the others back to true.
void MainSettings::setMenus(const Menus& menus) {
    m_store.writeBool(Area::Picoran, keys::kFormMain, keys::kMnuMe, menus.me);
    m_store.writeBool(Area::Picoran, keys::kFormMain, keys::kMnuMimi, menus.mimi);
    m_store.writeBool(Area::Picoran, keys::kFormMain, keys::kMnuSeiri, menus.seiri);
}

// With nothing stored this is empty, which PasteTarget::isSet() reports as no target.
QString MainSettings::editer() const {
    return m_store.read(Area::Picoran, keys::kFormMain, keys::kEditer, QString());
}

void MainSettings::setEditer(const QString& prefix) {
    m_store.write(Area::Picoran, keys::kFormMain, keys::kEditer, prefix);
}

void MainSettings::place(QWidget& window) const {
    placeWindow(window, m_store, QLatin1String(keys::kFormMain), 1, 3);
}

// Expects the frame's position, not that of the client area inside it.
void MainSettings::setPlace(QPoint framePosition) {
    storeWindowPlace(framePosition, m_store, QLatin1String(keys::kFormMain));
}

}  // namespace windows

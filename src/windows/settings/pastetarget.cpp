// SPDX-License-Identifier: MIT
#include "windows/settings/pastetarget.h"

#include "windows/settings/mainsettings.h"

namespace windows {

PasteTarget::PasteTarget(store::SettingsStore& store, QObject* parent)
    : QObject(parent), m_store(store) {}

void PasteTarget::load() {
    setPrefix(MainSettings(m_store).editer());
}

void PasteTarget::setPrefix(const QString& prefix) {
    // Set before the signal, so a directly connected slot calling prefix() gets the new value.
    m_prefix = prefix;
    emit prefixSet(m_prefix);
}

void PasteTarget::storePrefix(const QString& prefix) {
    // Directly connected slots run before the store is written, so editer() still gives them the
    // old prefix.
    setPrefix(prefix);
    MainSettings(m_store).setEditer(m_prefix);
}

}  // namespace windows

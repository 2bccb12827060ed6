// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QString>

class QWidget;

namespace store {
class SettingsStore;
}

namespace windows {

/**
 * The main window's section of the store ("formmain"): every read and write of it goes
 * through here, so its keys and defaults are written down once.
 */
class MainSettings final {
  public:
    explicit MainSettings(store::SettingsStore& store) : m_store(store) {}

    /** "RCon": the palette was shown when the program last ended. */
    bool rcon() const;
    void setRCon(bool shown);

    /** The linkage and tidy options of the Tools menu. */
    struct Menus {
        bool me = true;
        bool mimi = true;
        bool seiri = true;
    };
    Menus menus() const;
    void setMenus(const Menus& menus);

    /** "Editer": the beginning of the paste target's title; empty when none is set. */
    QString editer() const;
    void setEditer(const QString& prefix);

    /** Moves the window to its stored place, or the default one. */
    void place(QWidget& window) const;
    /** Stores the place of the window's frame. */
    void setPlace(QPoint framePosition);

  private:
    store::SettingsStore& m_store;
};

}  // namespace windows

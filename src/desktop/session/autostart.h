// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace desktop {

/**
 * The XDG autostart entry that starts the program when the user logs in, so the picker's
 * shortcut works from the start of the session: $XDG_CONFIG_HOME/autostart/<app id>.desktop.
 */
class Autostart final {
  public:
    /** For the program at executable, known to the desktop as appId. */
    Autostart(QString appId, QString executable);

    QString entryPath() const;
    /** Whether the entry is there and not switched off (Hidden=true). */
    bool isOn() const;
    /** Writes the entry or removes it; false when that failed, the entry then as it was. */
    bool setOn(bool on) const;
    /** The entry's text. */
    QString entryText() const;

  private:
    QString m_appId;
    QString m_executable;
};

/** A path as a desktop entry's Exec key quotes it (spaces and the reserved characters). */
QString execQuoted(const QString& path);

}  // namespace desktop

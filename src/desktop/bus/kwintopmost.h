// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QString>
#include <QTemporaryFile>
#include <functional>
#include <memory>

class QObject;

namespace desktop {

/**
 * The script KWin runs to put the window of this process with that title into the layer
 * above the others, or to take it out (on false). Written for the scripting of Plasma 5 and 6.
 */
QString kwinTopmostScript(qint64 pid, const QString& title, bool on);

/**
 * Keeps a window above the others on KDE Plasma's Wayland session, where a client has no say
 * in the stacking: KWin's scripting interface over D-Bus runs a small script that sets
 * keepAbove on the window. Loaded when the option changes, and unloaded again.
 */
class KWinTopmost final {
  public:
    /** Uses KWin on that bus; the calls go out without waiting for their answers. */
    explicit KWinTopmost(QDBusConnection bus);
    ~KWinTopmost();

    /** Asks whether KWin's scripting is on that bus and answers through done, from the event
        loop, unless context is gone by then. */
    static void checkAvailable(const QDBusConnection& bus, QObject* context,
                               std::function<void(bool)> done);

    /** Puts the window titled title into the layer above, or takes it out; a repeat of the
        last request does nothing. */
    void set(const QString& title, bool on);

  private:
    void unload();

    QDBusConnection m_bus;
    QString m_name;  // the script's name, one per process
    std::unique_ptr<QTemporaryFile> m_file;
    bool m_on = false;
};

}  // namespace desktop

// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QKeyCombination>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <vector>

#include "desktop/bus/portalrequest.h"
#include "desktop/bus/portalshortcut.h"
#include "desktop/shortcut/shortcut.h"

namespace desktop {

/** Bounds of the talk with the GlobalShortcuts portal, in milliseconds. */
struct GlobalShortcutTiming {
    /** Longest wait for an answer nobody has to decide on: each reply, the session, the list
        of shortcuts kept from earlier runs. */
    int answerLimitMs = 5000;
    /** Longest wait for the desktop's dialog that asks the user about the shortcut. */
    int consentLimitMs = 120000;
};

/**
 * The picker's shortcut through the desktop's GlobalShortcuts portal (KDE Plasma, GNOME 48
 * and later), over a session-bus connection of its own: the program is first made known by
 * its desktop file's id, then a session is made and the shortcut "pick" bound in it, unless
 * the desktop already keeps it from an earlier run. The desktop may ask the user, once; whatever it
 * answers holds for the run, so no dialog is shown twice. Nothing blocks: every step is answered
 * from the event loop, and every wait is bounded.
 */
class GlobalShortcuts final : public QObject {
    Q_OBJECT
  public:
    /** The shortcut's id at the desktop. */
    static constexpr char kPickId[] = "pick";

    /** Opens its own connection to the session bus; appId is the desktop file's id. */
    explicit GlobalShortcuts(const QString& appId, GlobalShortcutTiming timing = {},
                             QObject* parent = nullptr);
    /** Over bus, a connection of its own made with ownConnection(). */
    GlobalShortcuts(const QString& appId, QDBusConnection bus, GlobalShortcutTiming timing = {},
                    QObject* parent = nullptr);
    /**
     * A new connection to the session bus, for this alone: the portal ties a connection to
     * the app id it first sees on it. Connecting waits for the bus: from any thread.
     */
    static QDBusConnection ownConnection();
    ~GlobalShortcuts() override;

    /**
     * Asks the desktop for the shortcut with chord as the preferred keys; answered is called
     * once, with Unsupported where the bus has no GlobalShortcuts portal. Asked again in the
     * same run, the first answer stands and the desktop is not asked again; pressed is then
     * the one called.
     */
    void bind(QKeyCombination chord, std::function<void()> pressed,
              std::function<void(const ShortcutAnswer&)> answered);

  private slots:
    void activated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                   const QVariantMap& options);
    void sessionClosed();

  private:
    enum class State { Idle, Asking, Answered };
    void registerApp();
    void checkVersion();
    /** The shortcuts asked for: the picker's, with the preferred keys. */
    PortalShortcuts ours() const;
    void createSession();
    void listShortcuts();
    void bindShortcuts();
    /** Ends where a list of shortcuts came with ours in it, or no answer came; otherwise
        goes on with otherwise. */
    void settle(PortalAnswer answer, const QVariantMap& results,
                const std::function<void()>& otherwise);
    /** Whether the shortcut list of a portal answer holds ours; its trigger to trigger. */
    static bool holdsPick(const QVariantMap& results, QString* trigger);
    void finish(ShortcutAnswer answer);
    void closeSession();

    QDBusConnection m_bus;
    QString m_appId;
    GlobalShortcutTiming m_timing;
    State m_state = State::Idle;
    QKeyCombination m_chord;
    QString m_session;
    ShortcutAnswer m_answer;
    std::function<void()> m_pressed;
    std::vector<std::function<void(const ShortcutAnswer&)>> m_waiting;
};

}  // namespace desktop

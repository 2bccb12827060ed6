// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace desktop {

/**
 * The paste keys through the desktop's RemoteDesktop portal (GNOME, KDE), over D-Bus. The
 * session is made at the first paste (the desktop may ask the user's consent then) and kept
 * for the run; where the portal offers it, the consent is kept too, by a restore token
 * stored in tokenFile (readable by the user only). Keys go as evdev key codes, which sit in
 * the same place on every layout.
 */
class PortalKeyboard final : public QObject {
    Q_OBJECT
  public:
    /** Whether the bus has a RemoteDesktop portal that offers a keyboard; asks briefly. */
    static bool isAvailable(const QDBusConnection& bus);

    PortalKeyboard(const QDBusConnection& bus, const QString& tokenFile, QObject* parent = nullptr);
    ~PortalKeyboard() override;

    /**
     * Sends Shift+Insert to the focused window, making the session first when there is none,
     * then calls done with whether the keys went. A refused or failed session calls done(false)
     * and is not asked for again in this run.
     */
    void sendPaste(std::function<void(bool)> done);
    /** The portal refused or failed: nothing will be sent any more. */
    bool hasGivenUp() const { return m_gaveUp; }

  private slots:
    void response(uint code, const QVariantMap& results);
    void sessionClosed();

  private:
    enum class Step { None, Create, Select, Start };
    void request(Step step, const QString& method, const QVariantList& arguments,
                 QVariantMap options);
    void finish(bool sent);
    void sendKeys();

    QDBusConnection m_bus;
    QString m_tokenFile;
    QString m_session;  // object path once created
    bool m_started = false;
    bool m_gaveUp = false;
    Step m_step = Step::None;
    QString m_requestPath;
    int m_tokens = 0;
    QTimer m_timeout;
    QElapsedTimer m_since;
    std::vector<std::function<void(bool)>> m_waiting;
};

}  // namespace desktop

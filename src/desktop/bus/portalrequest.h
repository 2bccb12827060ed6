// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

namespace desktop {

/** Where the desktop's portals are on the session bus. */
inline constexpr char kPortalService[] = "org.freedesktop.portal.Desktop";
inline constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";

/** How a portal request ended. */
enum class PortalAnswer {
    Granted,
    /** The user said no. */
    Cancelled,
    /** The desktop could not do it, or the call itself was refused. */
    Failed,
    /** Neither the call's reply nor its answer came within the limit. */
    NoAnswer,
};

/** A token for a handle or a session, unique in this process ("picoran7"). */
QString portalToken();

/**
 * One call of a portal method whose answer comes later, as the Response signal of a request
 * object (org.freedesktop.portal.Request). Its path is predicted from the options'
 * handle_token before the call goes out, so an answer cannot come unheard. Answers once, from
 * the event loop, and then deletes itself; deleting it earlier answers nothing.
 */
class PortalRequest final : public QObject {
    Q_OBJECT
  public:
    using Answered = std::function<void(PortalAnswer answer, const QVariantMap& results)>;

    /**
     * Calls interface.method(arguments..., options) on the portal; limitMs (0 for none)
     * bounds the whole request, the user's decision in a dialog included. A request past its
     * limit is closed, so its dialog goes away.
     */
    static PortalRequest* send(const QDBusConnection& bus, const QString& interface,
                               const QString& method, const QVariantList& arguments,
                               QVariantMap options, int limitMs, QObject* parent,
                               Answered answered);

  private slots:
    void response(uint code, const QVariantMap& results);

  private:
    PortalRequest(const QDBusConnection& bus, QObject* parent, Answered answered);
    void listen(const QString& path);
    void finish(PortalAnswer answer, const QVariantMap& results = {});

    QDBusConnection m_bus;
    QString m_path;
    Answered m_answered;
    QTimer m_limit;
};

}  // namespace desktop

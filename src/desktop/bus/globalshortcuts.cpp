// SPDX-License-Identifier: MIT
#include "desktop/bus/globalshortcuts.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <atomic>

#include "desktop/bus/portalrequest.h"
#include "desktop/bus/portalshortcut.h"
#include "desktop/paste/pastelog.h"
#include "desktop/shortcut/portalversion.h"
#include "desktop/shortcut/shortcut.h"

namespace desktop {

namespace {

const QString kGlobalShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");

bool timedOut(const QDBusError& error) {
    return error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout;
}

/** Calls a plain method and hands its reply, or its error, to then, from the event loop. */
void callThen(const QDBusConnection& bus, const QDBusMessage& call, int limitMs, QObject* context,
              std::function<void(const QDBusMessage&)> then) {
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, limitMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [then = std::move(then)](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         then(w->reply());
                     });
}

// The portal names the session as a string, for historical reasons; a newer one may send the
// object path it stands for.
QString sessionPath(const QVariant& handle) {
    if (handle.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return handle.value<QDBusObjectPath>().path();
    return handle.toString();
}

}  // namespace

// The portal ties a connection to the app id it first sees it with, at its first call of any
// portal; on the connection Qt shares, Qt's own calls (the Settings portal's) come first, and
// Register is then refused. It stays open for the run: a Close sent just before the
// connection went would be lost with it.
QDBusConnection GlobalShortcuts::ownConnection() {
    static std::atomic<int> made{0};
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                         QStringLiteral("picoran-shortcuts-%1").arg(++made));
}

GlobalShortcuts::GlobalShortcuts(const QString& appId, GlobalShortcutTiming timing, QObject* parent)
    : GlobalShortcuts(appId, ownConnection(), timing, parent) {}

GlobalShortcuts::GlobalShortcuts(const QString& appId, QDBusConnection bus,
                                 GlobalShortcutTiming timing, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_appId(appId), m_timing(timing) {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<PortalShortcuts>();
}

GlobalShortcuts::~GlobalShortcuts() {
    closeSession();
}

void GlobalShortcuts::bind(QKeyCombination chord, std::function<void()> pressed,
                           std::function<void(const ShortcutAnswer&)> answered) {
    m_pressed = std::move(pressed);
    switch (m_state) {
        case State::Answered:
            answered(m_answer);
            return;
        case State::Asking:
            m_waiting.push_back(std::move(answered));
            return;
        case State::Idle:
            m_waiting.push_back(std::move(answered));
            m_chord = chord;
            m_state = State::Asking;
            registerApp();
            return;
    }
}

void GlobalShortcuts::checkVersion() {
    askGlobalShortcutsVersion(m_bus, m_timing.answerLimitMs, this, [this](const PortalVersion& v) {
        if (v.failed) {
            // No portal, or one without this interface (wlroots' own, GNOME before 48).
            qCDebug(lcShortcut) << "no GlobalShortcuts portal:" << v.error;
            finish({v.timedOut ? ShortcutGrab::NoAnswer : ShortcutGrab::Unsupported, {}});
            return;
        }
        if (v.version < 1) {
            finish({ShortcutGrab::Unsupported, {}});
            return;
        }
        createSession();
    });
}

void GlobalShortcuts::registerApp() {
    if (!m_bus.isConnected()) {
        finish({ShortcutGrab::Unsupported, {}});
        return;
    }
    if (m_appId.isEmpty()) {
        checkVersion();
        return;
    }
    // Newer portals keep shortcuts per application and take a program started outside a
    // sandbox for one only once it named its desktop file, before its first portal call, so
    // this comes before everything else. Older ones do not know the method; a failure leaves
    // the portal to guess, as before.
    QDBusMessage registration = QDBusMessage::createMethodCall(
        QLatin1String(kPortalService), QLatin1String(kPortalPath),
        QStringLiteral("org.freedesktop.host.portal.Registry"), QStringLiteral("Register"));
    registration << m_appId << QVariantMap();
    callThen(m_bus, registration, m_timing.answerLimitMs, this, [this](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ErrorMessage) {
            if (timedOut(QDBusError(reply))) {
                finish({ShortcutGrab::NoAnswer, {}});
                return;
            }
            qCDebug(lcShortcut) << "the portal did not register" << m_appId << ":"
                                << reply.errorMessage();
        }
        checkVersion();
    });
}

PortalShortcuts GlobalShortcuts::ours() const {
    return {{QLatin1String(kPickId),
             {{QStringLiteral("description"), QStringLiteral("顔文字を選ぶ")},
              {QStringLiteral("preferred_trigger"), portalTrigger(m_chord)}}}};
}

void GlobalShortcuts::createSession() {
    // Plasma 5.27 keeps the keys the user gave a shortcut under the app id and the session's
    // token, and takes the shortcuts with the session: with both, its own list holds ours
    // from the start, with no dialog. Newer portals drop the option; BindShortcuts asks there.
    PortalRequest::send(
        m_bus, kGlobalShortcuts, QStringLiteral("CreateSession"), {},
        {{QStringLiteral("session_handle_token"), QStringLiteral("picoran")},
         {QStringLiteral("shortcuts"), QVariant::fromValue(ours())}},
        m_timing.answerLimitMs, this, [this](PortalAnswer answer, const QVariantMap& results) {
            if (answer == PortalAnswer::NoAnswer) {
                finish({ShortcutGrab::NoAnswer, {}});
                return;
            }
            m_session = sessionPath(results.value(QStringLiteral("session_handle")));
            if (answer != PortalAnswer::Granted || m_session.isEmpty()) {
                finish({answer == PortalAnswer::Cancelled ? ShortcutGrab::Refused
                                                          : ShortcutGrab::Failed,
                        {}});
                return;
            }
            m_bus.connect(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                          kGlobalShortcuts, QStringLiteral("Activated"), this,
                          SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
            m_bus.connect(QLatin1String(kPortalService), m_session, kSession,
                          QStringLiteral("Closed"), this, SLOT(sessionClosed()));
            listShortcuts();
        });
}

void GlobalShortcuts::listShortcuts() {
    // A shortcut the user allowed in an earlier run is still there: asking again would show
    // the dialog at every start.
    PortalRequest::send(m_bus, kGlobalShortcuts, QStringLiteral("ListShortcuts"),
                        {QVariant::fromValue(QDBusObjectPath(m_session))}, {},
                        m_timing.answerLimitMs, this,
                        [this](PortalAnswer answer, const QVariantMap& results) {
                            settle(answer, results, [this] { bindShortcuts(); });
                        });
}

void GlobalShortcuts::bindShortcuts() {
    PortalRequest::send(
        m_bus, kGlobalShortcuts, QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(ours()), QString()},
        {}, m_timing.consentLimitMs, this, [this](PortalAnswer answer, const QVariantMap& results) {
            // Else the user said no, or allowed the other shortcuts only; or the desktop could
            // not (GNOME answers so when the portal gave it no app id).
            settle(answer, results, [this, answer] {
                finish(
                    {answer == PortalAnswer::Failed ? ShortcutGrab::Failed : ShortcutGrab::Refused,
                     {}});
            });
        });
}

void GlobalShortcuts::settle(PortalAnswer answer, const QVariantMap& results,
                             const std::function<void()>& otherwise) {
    QString trigger;
    if (answer == PortalAnswer::NoAnswer) {
        finish({ShortcutGrab::NoAnswer, {}});
    } else if (answer != PortalAnswer::Cancelled && holdsPick(results, &trigger)) {
        // GNOME 48 grabs the keys after its dialog's Add and still answers "could not" (2),
        // listing the shortcut: the list is what the desktop keeps.
        finish({ShortcutGrab::RegisteredWithDesktop, trigger});
    } else {
        otherwise();
    }
}

bool GlobalShortcuts::holdsPick(const QVariantMap& results, QString* trigger) {
    const QVariant list = results.value(QStringLiteral("shortcuts"));
    if (!list.canConvert<QDBusArgument>()) return false;
    for (const PortalShortcut& shortcut : qdbus_cast<PortalShortcuts>(list)) {
        if (shortcut.id != QLatin1String(kPickId)) continue;
        *trigger = triggerText(
            shortcut.properties.value(QStringLiteral("trigger_description")).toString());
        return true;
    }
    return false;
}

void GlobalShortcuts::finish(ShortcutAnswer answer) {
    m_state = State::Answered;
    m_answer = std::move(answer);
    if (m_answer.grab != ShortcutGrab::RegisteredWithDesktop) closeSession();
    for (const auto& answered : std::exchange(m_waiting, {})) answered(m_answer);
}

void GlobalShortcuts::closeSession() {
    if (m_session.isEmpty()) return;
    m_bus.disconnect(QLatin1String(kPortalService), QLatin1String(kPortalPath), kGlobalShortcuts,
                     QStringLiteral("Activated"), this,
                     SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    m_bus.disconnect(QLatin1String(kPortalService), m_session, kSession, QStringLiteral("Closed"),
                     this, SLOT(sessionClosed()));
    m_bus.call(QDBusMessage::createMethodCall(QLatin1String(kPortalService), m_session, kSession,
                                              QStringLiteral("Close")),
               QDBus::NoBlock);
    m_session.clear();
}

void GlobalShortcuts::activated(const QDBusObjectPath& session, const QString& id, qulonglong,
                                const QVariantMap& options) {
    if (m_answer.grab != ShortcutGrab::RegisteredWithDesktop || session.path() != m_session ||
        id != QLatin1String(kPickId) || !m_pressed)
        return;
    // A desktop may lend its right to raise a window with the press (GNOME 48 lends none);
    // Qt's Wayland windows ask for the focus with a token found here. It is taken back at
    // once, so no program started later inherits it.
    const QString token = options.value(QStringLiteral("activation_token")).toString();
    if (token.isEmpty()) {
        m_pressed();
        return;
    }
    qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    m_pressed();
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

void GlobalShortcuts::sessionClosed() {
    // The desktop ended the session (the user took the shortcut away): it is not asked for
    // again in this run.
    qCDebug(lcShortcut) << "the desktop closed the shortcut's session";
    m_session.clear();
}

}  // namespace desktop

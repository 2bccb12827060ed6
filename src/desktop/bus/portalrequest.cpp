// SPDX-License-Identifier: MIT
#include "desktop/bus/portalrequest.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <atomic>

#include "desktop/paste/pastelog.h"

namespace desktop {

namespace {

// Turns one portal call into exactly one answer. The request subscribes to its predicted path
// before the call goes out; after that the Response signal, an error reply and the time limit
// compete to end it. They all lead to finish(), where the callback still being set marks the
// request as open, so the first one wins and later ones do nothing. A successful reply ends
// nothing: it only confirms or corrects the path being listened to.
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kResponse = QStringLiteral("Response");

}  // namespace

QString portalToken() {
    // One counter for every portal of the process: two requests with one token would share
    // one request path, and each would hear the other's answer.
    static std::atomic<int> tokens{0};
    return QStringLiteral("picoran%1").arg(++tokens);
}

PortalRequest::PortalRequest(const QDBusConnection& bus, QObject* parent, Answered answered)
    : QObject(parent), m_bus(bus), m_answered(std::move(answered)) {
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        qCDebug(lcPortal) << "the portal did not answer" << m_path << "in time";
        // Sent without waiting for a reply: the request ends here whatever the portal does with
        // the Close.
        if (!m_path.isEmpty())
            m_bus.call(QDBusMessage::createMethodCall(QLatin1String(kPortalService), m_path,
                                                      kRequest, QStringLiteral("Close")),
                       QDBus::NoBlock);
        finish(PortalAnswer::NoAnswer);
    });
}

PortalRequest* PortalRequest::send(const QDBusConnection& bus, const QString& interface,
                                   const QString& method, const QVariantList& arguments,
                                   QVariantMap options, int limitMs, QObject* parent,
                                   Answered answered) {
    auto* self = new PortalRequest(bus, parent, std::move(answered));
    const QString token = portalToken();
    options.insert(QStringLiteral("handle_token"), token);
    // The bus name becomes one path element: ":1.42" loses its colon and turns into "1_42", so
    // with token "picoran7" the path ends in "/request/1_42/picoran7".
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    self->listen(QLatin1String(kPortalPath) + QStringLiteral("/request/") + sender +
                 QLatin1Char('/') + token);
    if (limitMs > 0) self->m_limit.start(limitMs);

    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kPortalService), QLatin1String(kPortalPath), interface, method);
    QVariantList all = arguments;
    all << options;
    call.setArguments(all);
    // With no limit, -1 leaves Qt's default timeout on the method reply alone; the wait for the
    // Response signal then has no bound. The watcher is a child of the request and goes with it.
    auto* watcher =
        new QDBusPendingCallWatcher(bus.asyncCall(call, limitMs > 0 ? limitMs : -1), self);
    connect(watcher, &QDBusPendingCallWatcher::finished, self,
            [self, method](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                // The Response signal or the limit may have ended the request before this reply;
                // going on could subscribe an object that is about to be deleted.
                if (!self->m_answered) return;
                const QDBusPendingReply<QDBusObjectPath> reply = *w;
                if (reply.isError()) {
                    qCDebug(lcPortal)
                        << "the portal refused" << method << ":" << reply.error().message();
                    const QDBusError::ErrorType type = reply.error().type();
                    self->finish(type == QDBusError::NoReply || type == QDBusError::Timeout
                                     ? PortalAnswer::NoAnswer
                                     : PortalAnswer::Failed);
                    return;
                }
                // Portals older than the predicted paths name another request object.
                const QString path = reply.value().path();
                if (path != self->m_path) self->listen(path);
            });
    return self;
}

void PortalRequest::listen(const QString& path) {
    // The old subscription is dropped while m_path still names it; on the first call there is
    // none.
    if (!m_path.isEmpty())
        m_bus.disconnect(QLatin1String(kPortalService), m_path, kRequest, kResponse, this,
                         SLOT(response(uint, QVariantMap)));
    m_path = path;
    m_bus.connect(QLatin1String(kPortalService), m_path, kRequest, kResponse, this,
                  SLOT(response(uint, QVariantMap)));
}

// Any code other than 0 and 1 counts as Failed.
void PortalRequest::response(uint code, const QVariantMap& results) {
    // 1: the user said no, 2: the desktop could not.
    finish(code == 0   ? PortalAnswer::Granted
           : code == 1 ? PortalAnswer::Cancelled
                       : PortalAnswer::Failed,
           results);
}

void PortalRequest::finish(PortalAnswer answer, const QVariantMap& results) {
    if (!m_answered) return;
    m_limit.stop();
    m_bus.disconnect(QLatin1String(kPortalService), m_path, kRequest, kResponse, this,
                     SLOT(response(uint, QVariantMap)));
    // The callback moves to a local before it runs, so a nested finish() returns at once, and the
    // callback may even delete this request's parent: no member is touched afterwards.
    const Answered answered = std::exchange(m_answered, nullptr);
    deleteLater();
    answered(answer, results);
}

}  // namespace desktop

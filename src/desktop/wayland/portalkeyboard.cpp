// SPDX-License-Identifier: MIT
#include "desktop/wayland/portalkeyboard.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace desktop {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");

constexpr uint kKeyboard = 1;  // device type
constexpr uint kPersistUntilRevoked = 2;
constexpr int kShift = 42, kInsert = 110;  // evdev
// The first paste may wait for the user's consent; a consent given much later than the
// click no longer pastes there (the session stays for the next one).
constexpr int kRequestLimitMs = 120000;
constexpr int kStillWantedMs = 30000;

QString readToken(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.read(4096)).trimmed();
}

void writeToken(const QString& path, const QString& token) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    // Before any byte: the token stands for the user's consent to type into any window.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(token.toUtf8());
    file.commit();
}

}  // namespace

bool PortalKeyboard::isAvailable(const QDBusConnection& bus) {
    if (!bus.isConnected()) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kRemoteDesktop << QStringLiteral("AvailableDeviceTypes");
    // Start-up waits for this once; a portal that is slow to answer is taken as none.
    const QDBusMessage reply = bus.call(get, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    const uint types = reply.arguments().first().value<QDBusVariant>().variant().toUInt();
    return (types & kKeyboard) != 0;
}

PortalKeyboard::PortalKeyboard(const QDBusConnection& bus, const QString& tokenFile,
                               QObject* parent)
    : QObject(parent), m_bus(bus), m_tokenFile(tokenFile) {
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(kRequestLimitMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        m_gaveUp = true;
        finish(false);
    });
}

PortalKeyboard::~PortalKeyboard() {
    if (!m_session.isEmpty()) {
        m_bus.call(
            QDBusMessage::createMethodCall(kService, m_session, kSession, QStringLiteral("Close")),
            QDBus::NoBlock);
    }
}

void PortalKeyboard::sendPaste(std::function<void(bool)> done) {
    if (m_gaveUp) {
        done(false);
        return;
    }
    if (m_started) {
        sendKeys();
        done(true);
        return;
    }
    m_waiting.push_back(std::move(done));
    if (m_step != Step::None) return;  // a session is on its way
    m_since.start();
    m_timeout.start();
    request(
        Step::Create, QStringLiteral("CreateSession"), {},
        {{QStringLiteral("session_handle_token"), QStringLiteral("picoran%1").arg(++m_tokens)}});
}

void PortalKeyboard::request(Step step, const QString& method, const QVariantList& arguments,
                             QVariantMap options) {
    const QString token = QStringLiteral("picoran%1").arg(++m_tokens);
    options.insert(QStringLiteral("handle_token"), token);
    // The request's path is known before the call, so its answer cannot come unheard.
    QString sender = m_bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    m_requestPath = kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    m_step = step;
    m_bus.connect(kService, m_requestPath, kRequest, QStringLiteral("Response"), this,
                  SLOT(response(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kRemoteDesktop, method);
    QVariantList all = arguments;
    all << options;
    call.setArguments(all);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (w->isError()) {
            m_gaveUp = true;
            finish(false);
        }
    });
}

void PortalKeyboard::response(uint code, const QVariantMap& results) {
    m_bus.disconnect(kService, m_requestPath, kRequest, QStringLiteral("Response"), this,
                     SLOT(response(uint, QVariantMap)));
    const Step step = std::exchange(m_step, Step::None);
    if (code != 0) {  // 1: the user said no, 2: the desktop could not
        m_gaveUp = true;
        finish(false);
        return;
    }
    switch (step) {
        case Step::None:
            return;
        case Step::Create: {
            m_session = results.value(QStringLiteral("session_handle")).toString();
            if (m_session.isEmpty()) {
                m_gaveUp = true;
                finish(false);
                return;
            }
            m_bus.connect(kService, m_session, kSession, QStringLiteral("Closed"), this,
                          SLOT(sessionClosed()));
            QVariantMap options{{QStringLiteral("types"), kKeyboard},
                                {QStringLiteral("persist_mode"), kPersistUntilRevoked}};
            const QString token = readToken(m_tokenFile);
            if (!token.isEmpty()) options.insert(QStringLiteral("restore_token"), token);
            request(Step::Select, QStringLiteral("SelectDevices"),
                    {QVariant::fromValue(QDBusObjectPath(m_session))}, options);
            return;
        }
        case Step::Select:
            request(Step::Start, QStringLiteral("Start"),
                    {QVariant::fromValue(QDBusObjectPath(m_session)), QString()}, {});
            return;
        case Step::Start: {
            const uint devices = results.value(QStringLiteral("devices")).toUInt();
            if (!(devices & kKeyboard)) {
                m_gaveUp = true;
                finish(false);
                return;
            }
            const QString token = results.value(QStringLiteral("restore_token")).toString();
            if (!token.isEmpty()) writeToken(m_tokenFile, token);
            m_started = true;
            const bool stillWanted = m_since.elapsed() < kStillWantedMs;
            if (stillWanted) sendKeys();
            finish(stillWanted);
            return;
        }
    }
}

void PortalKeyboard::sessionClosed() {
    // The desktop ended it (the user revoked it): the next paste asks for a new one.
    m_session.clear();
    m_started = false;
}

void PortalKeyboard::finish(bool sent) {
    m_timeout.stop();
    for (auto& done : std::exchange(m_waiting, {})) done(sent);
}

void PortalKeyboard::sendKeys() {
    const QDBusObjectPath session(m_session);
    auto key = [&](int code, uint down) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kRemoteDesktop,
                                                           QStringLiteral("NotifyKeyboardKeycode"));
        call << QVariant::fromValue(session) << QVariantMap() << code << down;
        m_bus.call(call, QDBus::NoBlock);
    };
    key(kShift, 1);
    key(kInsert, 1);
    key(kInsert, 0);
    key(kShift, 0);
}

}  // namespace desktop

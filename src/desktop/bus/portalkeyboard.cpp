// SPDX-License-Identifier: MIT
#include "desktop/bus/portalkeyboard.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

#include "desktop/bus/portalrequest.h"
#include "desktop/paste/pastelog.h"

namespace desktop {

namespace {

const QString kService = QLatin1String(kPortalService);
const QString kPath = QLatin1String(kPortalPath);
const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");

constexpr uint kKeyboard = 1;  // device type
constexpr uint kPersistUntilRevoked = 2;
// All the owed releases at quit together: the program is ending, and a portal that has gone
// quiet must not hold it up.
constexpr int kReleasesAtQuitLimitMs = 300;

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

void PortalKeyboard::checkAvailable(const QDBusConnection& bus, QObject* context,
                                    std::function<void(bool)> done, int limitMs) {
    if (!bus.isConnected()) {
        QTimer::singleShot(0, context, [done = std::move(done)] { done(false); });
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kRemoteDesktop << QStringLiteral("AvailableDeviceTypes");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get, limitMs), context);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, context,
        [done = std::move(done)](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            const QDBusMessage reply = w->reply();
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                qCDebug(lcPortal) << "no RemoteDesktop portal:" << reply.errorMessage();
                done(false);
                return;
            }
            const uint types = reply.arguments().first().value<QDBusVariant>().variant().toUInt();
            done((types & kKeyboard) != 0);
        });
}

PortalKeyboard::PortalKeyboard(const QDBusConnection& bus, const QString& tokenFile,
                               PortalTiming timing, QObject* parent)
    : QObject(parent), m_bus(bus), m_tokenFile(tokenFile), m_timing(timing) {
    m_clock.start();
    m_sessionLimit.setSingleShot(true);
    m_sessionLimit.setInterval(m_timing.sessionLimitMs);
    connect(&m_sessionLimit, &QTimer::timeout, this, &PortalKeyboard::giveUp);
}

PortalKeyboard::~PortalKeyboard() {
    if (m_session.isEmpty()) return;
    if (m_typing) releaseAtQuit();
    m_bus.call(
        QDBusMessage::createMethodCall(kService, m_session, kSession, QStringLiteral("Close")),
        QDBus::NoBlock);
}

void PortalKeyboard::releaseAtQuit() {
    // A key left down would repeat in the user's window after we are gone, which is worse than
    // a short wait at quit. The waits block: the event loop has ended, and a nested one would
    // run slots of objects half torn down. They are bounded: the event under way by its own
    // limit, the releases by one limit for them all.
    // The portal handles calls on threads of its own: a release sent before the press under
    // way was answered could take effect first and leave the key down.
    if (m_lastKey) m_lastKey->waitForFinished();
    const std::vector<KeyStep> owed =
        m_allWent ? releasesOwed(m_steps, m_sent)
                  : std::vector<KeyStep>(m_steps.begin() + std::min(m_sent, m_steps.size()),
                                         m_steps.end());
    QElapsedTimer spent;
    spent.start();
    for (const KeyStep& step : owed) {
        const qint64 left = kReleasesAtQuitLimitMs - spent.elapsed();
        if (left <= 0) {
            qCWarning(lcPortal) << "the portal did not answer at quit: a key may be left down";
            return;
        }
        m_bus.call(keyCall(step), QDBus::Block, int(left));
    }
}

QDBusMessage PortalKeyboard::keyCall(const KeyStep& step) const {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kRemoteDesktop,
                                                       QStringLiteral("NotifyKeyboardKeycode"));
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariantMap()
         << static_cast<int>(step.key.evdev) << static_cast<uint>(step.press ? 1 : 0);
    return call;
}

void PortalKeyboard::sendPaste(std::function<void(bool)> done) {
    if (m_gaveUp) {
        done(false);
        return;
    }
    m_waiting.push_back({std::move(done), m_clock.elapsed()});
    next();
}

void PortalKeyboard::next() {
    if (m_typing || m_gaveUp || m_waiting.empty()) return;
    if (!m_usable) {
        if (m_step != Step::None) return;  // a session is on its way
        m_sessionLimit.start();
        request(Step::Create, QStringLiteral("CreateSession"), {},
                {{QStringLiteral("session_handle_token"), portalToken()}});
        return;
    }
    Paste paste = std::move(m_waiting.front());
    m_waiting.pop_front();
    // A consent given much later than the click no longer pastes there.
    if (m_clock.elapsed() - paste.askedAt > m_timing.stillWantedMs) {
        paste.done(false);
        next();
        return;
    }
    m_typing = true;
    m_steps = chordSteps(pasteChord(), m_timing.keyHoldMs);
    m_nextStep = 0;
    m_sent = 0;
    m_allWent = true;
    m_typed = std::move(paste.done);
    sendStep();
}

void PortalKeyboard::sendStep() {
    if (m_nextStep < m_steps.size()) {
        m_sent = m_nextStep + 1;
        sendKey(m_steps[m_nextStep], [this](bool ok) { stepAnswered(ok); });
        return;
    }
    typingDone();
    const auto typed = std::exchange(m_typed, nullptr);
    typed(m_allWent);
    next();
}

void PortalKeyboard::stepAnswered(bool ok) {
    const int pauseMs = m_steps[m_nextStep].pauseMs;
    if (!ok && m_allWent) {
        // Perhaps the press went all the same: release everything pressed so far.
        m_allWent = false;
        m_steps = releasesOwed(m_steps, m_nextStep + 1);
        m_nextStep = 0;
        m_sent = 0;
        sendStep();
        return;
    }
    ++m_nextStep;
    if (ok && pauseMs > 0) {
        QTimer::singleShot(pauseMs, Qt::PreciseTimer, this, &PortalKeyboard::sendStep);
    } else {
        sendStep();
    }
}

void PortalKeyboard::sendKey(const KeyStep& step, std::function<void(bool)> answered) {
    m_lastKey = m_bus.asyncCall(keyCall(step), m_timing.keyLimitMs);
    auto* watcher = new QDBusPendingCallWatcher(*m_lastKey, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [answered = std::move(answered)](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                answered(!w->isError());
            });
}

void PortalKeyboard::request(Step step, const QString& method, const QVariantList& arguments,
                             QVariantMap options) {
    m_step = step;
    PortalRequest::send(
        m_bus, kRemoteDesktop, method, arguments, std::move(options), 0, this,
        [this](PortalAnswer answer, const QVariantMap& results) { response(answer, results); });
}

void PortalKeyboard::response(PortalAnswer answer, const QVariantMap& results) {
    const Step step = std::exchange(m_step, Step::None);
    if (answer != PortalAnswer::Granted) {
        qCDebug(lcPortal) << (answer == PortalAnswer::Cancelled
                                  ? "the user did not allow typing through the portal"
                                  : "the portal could not start a typing session");
        giveUp();
        return;
    }
    switch (step) {
        case Step::None:
            return;
        case Step::Create: {
            m_session = results.value(QStringLiteral("session_handle")).toString();
            if (m_session.isEmpty()) {
                giveUp();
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
            m_startAskedAt = m_clock.elapsed();
            request(Step::Start, QStringLiteral("Start"),
                    {QVariant::fromValue(QDBusObjectPath(m_session)), QString()}, {});
            return;
        case Step::Start: {
            const uint devices = results.value(QStringLiteral("devices")).toUInt();
            if (!(devices & kKeyboard)) {
                giveUp();
                return;
            }
            const QString token = results.value(QStringLiteral("restore_token")).toString();
            if (!token.isEmpty()) writeToken(m_tokenFile, token);
            m_sessionLimit.stop();
            started();
            return;
        }
    }
}

void PortalKeyboard::started() {
    // Keys sent while a consent dialog is still closing go to the dialog or nowhere: the
    // window the user clicked has the focus again only once it is gone.
    const bool dialogShown = m_clock.elapsed() - m_startAskedAt >= m_timing.dialogShownMs;
    m_typing = true;  // nothing else goes before the warm-up
    QTimer::singleShot(dialogShown ? m_timing.dialogGoneMs : 0, this, [this] {
        // GNOME makes the session's keyboard at its first event and loses the events sent
        // until it is there. A lone release is the one event no window acts on.
        const ChordKey shift = pasteChord().modifiers.front();
        sendKey({shift, false, 0}, [this](bool) {
            QTimer::singleShot(m_timing.warmUpMs, this, [this] {
                typingDone();
                m_usable = !m_session.isEmpty();
                next();
            });
        });
    });
}

void PortalKeyboard::sessionClosed() {
    // The desktop ended it (the user revoked it): the next paste asks for a new one. A chord
    // under way still sends its releases to the session its presses went to, never to none.
    m_usable = false;
    if (m_typing)
        m_closedMidChord = true;
    else
        m_session.clear();
}

void PortalKeyboard::typingDone() {
    m_typing = false;
    // The warm-up types too, and owes nothing: no chord's events are left to look at.
    m_steps.clear();
    m_sent = 0;
    if (std::exchange(m_closedMidChord, false)) m_session.clear();
}

void PortalKeyboard::giveUp() {
    qCDebug(lcPortal) << "no more pastes through the portal until the program starts again";
    m_gaveUp = true;
    m_sessionLimit.stop();
    for (Paste& paste : std::exchange(m_waiting, {})) paste.done(false);
}

}  // namespace desktop

// SPDX-License-Identifier: MIT
#include "desktop/bus/fcitxfacecommit.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include "desktop/paste/pastelog.h"
#include "fcitx5/facecommitprotocol.h"

namespace desktop {

namespace {

// The addon waits up to 1.5 s for the field to take the focus; the answer follows at once.
constexpr int kCommitReplyMs = 3000;
constexpr int kPingReplyMs = 1000;

QDBusMessage call(const char* method) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QLatin1String(facecommit::kService), QLatin1String(facecommit::kPath),
        QLatin1String(facecommit::kInterface), QLatin1String(method));
    // fcitx5 installs a bus activation file: a user who does not run it must not have it
    // started by us.
    message.setAutoStartService(false);
    return message;
}

QByteArray readKey() {
    const QString path = FcitxFaceCommit::keyPath();
    // No runtime folder means no addon, and QFile would warn of the empty name at each pick.
    if (path.isEmpty()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(128);
}

}  // namespace

FcitxFaceCommit::FcitxFaceCommit(QObject* parent) : QObject(parent) {}

QString FcitxFaceCommit::keyPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return {};
    return runtime + QLatin1Char('/') + QLatin1String(facecommit::kKeyFile);
}

bool FcitxFaceCommit::isAvailable() const {
    // The addon removes its key as it unloads.
    return m_available && !keyPath().isEmpty() && QFile::exists(keyPath());
}

void FcitxFaceCommit::probe() {
    // The key first: without the addon the session bus is not even connected to.
    if (keyPath().isEmpty() || !QFile::exists(keyPath())) {
        m_available = false;
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        m_available = false;
        return;
    }
    auto* watcher =
        new QDBusPendingCallWatcher(bus.asyncCall(call(facecommit::kPing), kPingReplyMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> reply = *w;
        m_available = !reply.isError() && reply.value() >= 1;
        w->deleteLater();
    });
}

void FcitxFaceCommit::noteField() {
    m_noted = FieldNoted::NotAsked;
    const quint64 serial = ++m_noteSerial;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QByteArray key = readKey();
    if (key.isEmpty() || !bus.isConnected()) return;
    QDBusMessage message = call(facecommit::kFocused);
    message << QString::fromLatin1(key)
            << QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, kPingReplyMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, serial](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                // An addon too old to answer leaves it NotAsked: the field is tried all the same.
                const QDBusPendingReply<bool, QString, QString> reply = *w;
                if (serial != m_noteSerial || reply.isError()) return;
                const QString reason = reply.argumentAt<2>();
                m_noted = noted(reply.argumentAt<0>(), reason);
                qCDebug(lcPaste) << "input method: the field noted before the picker,"
                                 << reply.argumentAt<1>() << reason;
            });
}

FieldNoted FcitxFaceCommit::noted(bool takes, const QString& reason) {
    if (takes) return FieldNoted::Takes;
    if (reason == QLatin1String(facecommit::reason::kUnknownKind)) return FieldNoted::MayTake;
    // One of our windows still had the input method's focus: on X11 Qt lets a window go only a
    // moment after it hid, so the last picker's field can be the one noted. That says nothing
    // of the user's field, which is tried all the same.
    if (reason == QLatin1String(facecommit::reason::kOwnWindow)) return FieldNoted::NotAsked;
    return FieldNoted::Refuses;
}

void FcitxFaceCommit::commit(const QString& face, const QStringList& programs,
                             std::function<void(const CommitAnswer&)> done) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QByteArray key = readKey();
    if (!bus.isConnected() || key.isEmpty()) {
        m_available = false;
        const CommitAnswer none{false, {}, QStringLiteral("no-addon")};
        QTimer::singleShot(0, this, [done = std::move(done), none] { done(none); });
        return;
    }
    QDBusMessage message = call(facecommit::kCommit);
    // Our windows' fields go by the executable's name; the addon never writes into them.
    message << QString::fromLatin1(key) << face << programs
            << QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, kCommitReplyMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, done = std::move(done)](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<bool, QString, QString> reply = *w;
                if (reply.isError()) {
                    // Unloaded since, or fcitx5 gone: the usual ways until it answers again.
                    m_available = false;
                    qCDebug(lcPaste) << "input method:" << reply.error().message();
                    done({false, {}, QStringLiteral("no-addon")});
                    return;
                }
                done({reply.argumentAt<0>(), reply.argumentAt<1>(), reply.argumentAt<2>()});
            });
}

}  // namespace desktop

// SPDX-License-Identifier: MIT
#include "desktop/bus/kwintopmost.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTimer>

namespace desktop {

namespace {
const QString kService = QStringLiteral("org.kde.KWin");
const QString kPath = QStringLiteral("/Scripting");
const QString kInterface = QStringLiteral("org.kde.kwin.Scripting");

QDBusMessage scriptingCall(const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(arguments);
    return call;
}

// A JavaScript string literal of any text: a JSON array of one string, brackets cut off.
QString jsString(const QString& text) {
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}
}  // namespace

QString kwinTopmostScript(qint64 pid, const QString& title, bool on) {
    // Plasma 6 names its windows windowList/windowAdded, Plasma 5 clientList/clientAdded. The
    // title only tells our windows apart at the moment of the request; the layer stays with
    // the window when its title changes.
    return QStringLiteral(
               "var pid = %1;\n"
               "var title = %2;\n"
               "function apply(w) {\n"
               "    if (w && w.pid === pid && w.caption === title) w.keepAbove = %3;\n"
               "}\n"
               "var all = workspace.windowList ? workspace.windowList() : "
               "workspace.clientList();\n"
               "for (var i = 0; i < all.length; ++i) apply(all[i]);\n")
        .arg(pid)
        .arg(jsString(title), on ? QStringLiteral("true") : QStringLiteral("false"));
}

KWinTopmost::KWinTopmost(QDBusConnection bus)
    : m_bus(std::move(bus)),
      m_name(QStringLiteral("picoran-topmost-%1").arg(QCoreApplication::applicationPid())) {}

KWinTopmost::~KWinTopmost() {
    unload();
}

void KWinTopmost::checkAvailable(const QDBusConnection& bus, QObject* context,
                                 std::function<void(bool)> done) {
    if (!bus.isConnected()) {
        QTimer::singleShot(0, context, [done = std::move(done)] { done(false); });
        return;
    }
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << kService;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [done = std::move(done)](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         const QDBusPendingReply<bool> reply = *w;
                         done(!reply.isError() && reply.value());
                     });
}

void KWinTopmost::unload() {
    m_bus.call(scriptingCall(QStringLiteral("unloadScript"), {m_name}), QDBus::NoBlock);
}

void KWinTopmost::set(const QString& title, bool on) {
    if (on == m_on) return;
    m_on = on;
    // A script of that name still loaded would make KWin refuse the new one.
    unload();
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    auto file = std::make_unique<QTemporaryFile>(
        QDir(runtime.isEmpty() ? QDir::tempPath() : runtime).filePath("picoran-XXXXXX.js"));
    if (!file->open()) return;
    file->write(kwinTopmostScript(QCoreApplication::applicationPid(), title, on).toUtf8());
    file->flush();
    m_bus.call(scriptingCall(QStringLiteral("loadScript"), {file->fileName(), m_name}),
               QDBus::NoBlock);
    // Runs the scripts loaded and not yet running; KWin reads the file then, so it stays
    // until the next request.
    m_bus.call(scriptingCall(QStringLiteral("start")), QDBus::NoBlock);
    m_file = std::move(file);
}

}  // namespace desktop

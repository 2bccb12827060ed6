// SPDX-License-Identifier: MIT
// A notice worded by the windows, sent to a notification service of our own on a private bus.

#include <QDBusConnection>
#include <QTest>

#include "desktop/bus/desktopnotice.h"

namespace {

class FakeNotifications final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    struct Call {
        QString app, summary, body;
        int timeout;
    };
    QList<Call> calls;

  public slots:
    uint Notify(const QString& app, uint, const QString&, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap&, int timeout) {
        calls.append({app, summary, body, timeout});
        return uint(calls.size());
    }
};

}  // namespace

class TestDesktopNotice final : public QObject {
    Q_OBJECT
  private slots:
    void aNoticeIsAShortNotification() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        FakeNotifications service;
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
        desktop::showDesktopNotice({QStringLiteral("ピコラン顔文字"), QStringLiteral("(ｰ_ｰ#)"),
                                    QStringLiteral("Ctrl+V で貼り付け"), QStringLiteral("line")});
        QTRY_COMPARE(service.calls.size(), 1);
        QCOMPARE(service.calls[0].app, QStringLiteral("ピコラン顔文字"));
        QCOMPARE(service.calls[0].summary, QStringLiteral("(ｰ_ｰ#)"));
        QCOMPARE(service.calls[0].body, QStringLiteral("Ctrl+V で貼り付け"));
        QVERIFY(service.calls[0].timeout > 0);  // it expires
        QVERIFY(bus.unregisterService(QStringLiteral("org.freedesktop.Notifications")));
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotice)
#include "tst_desktopnotice.moc"

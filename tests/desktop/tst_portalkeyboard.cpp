// SPDX-License-Identifier: MIT
// The paste keys through the RemoteDesktop portal, against a fake portal on a private
// session bus (the test runs under dbus-run-session).

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "desktop/wayland/portalkeyboard.h"

namespace {

constexpr int kWaitMs = 5000;
const QStringList kPasteKeys{"key 42 1", "key 110 1", "key 110 0", "key 42 0"};

/** The fake portal as a separate process, and what it was asked. */
class FakePortal final {
  public:
    explicit FakePortal(const QStringList& arguments = {}) {
        m_process.start(QStringLiteral(FAKE_PORTAL), arguments);
    }
    ~FakePortal() {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool isReady() {
        return QTest::qWaitFor([this] { return lines().contains(QStringLiteral("ready")); },
                               kWaitMs);
    }
    QStringList lines() {
        while (m_process.canReadLine())
            m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
        return m_lines;
    }
    QStringList calls() {
        QStringList all = lines();
        all.removeAll(QStringLiteral("ready"));
        return all;
    }

  private:
    QProcess m_process;
    QStringList m_lines;
};

/** Runs one paste and waits for its answer. */
std::optional<bool> paste(desktop::PortalKeyboard& keyboard) {
    std::optional<bool> sent;
    keyboard.sendPaste([&](bool ok) { sent = ok; });
    (void)QTest::qWaitFor([&] { return sent.has_value(); }, kWaitMs);
    return sent;
}

}  // namespace

class TestPortalKeyboard final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }

    void oneSessionForTheRunAndKeysInPairs_data() {
        QTest::addColumn<QString>("storedToken");
        QTest::newRow("first run") << QString();
        QTest::newRow("consent kept from an earlier run") << QStringLiteral("earlier-token");
    }
    void oneSessionForTheRunAndKeysInPairs() {
        QFETCH(QString, storedToken);
        FakePortal portal;
        QVERIFY(portal.isReady());
        QVERIFY(desktop::PortalKeyboard::isAvailable(QDBusConnection::sessionBus()));
        QTemporaryDir folder;
        const QString tokenFile = folder.filePath(QStringLiteral("settings/token"));
        if (!storedToken.isEmpty()) {
            QDir().mkpath(folder.filePath(QStringLiteral("settings")));
            QFile file(tokenFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(storedToken.toUtf8());
        }
        desktop::PortalKeyboard keyboard(QDBusConnection::sessionBus(), tokenFile);
        QCOMPARE(paste(keyboard), std::optional<bool>(true));
        QCOMPARE(paste(keyboard), std::optional<bool>(true));
        const QStringList expected =
            QStringList{"CreateSession", "SelectDevices types=1 persist=2 token=" + storedToken,
                        "Start"} +
            kPasteKeys + kPasteKeys;
        QTRY_COMPARE_WITH_TIMEOUT(portal.calls(), expected, kWaitMs);

        QFile token(tokenFile);
        QVERIFY(token.open(QIODevice::ReadOnly));
        QCOMPARE(token.readAll(), QByteArray("token-from-portal"));
        QCOMPARE(token.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                        QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
    }

    void aRefusalSendsNothingAndIsNotAskedAgain() {
        FakePortal portal({QStringLiteral("--refuse")});
        QVERIFY(portal.isReady());
        QTemporaryDir folder;
        desktop::PortalKeyboard keyboard(QDBusConnection::sessionBus(),
                                         folder.filePath(QStringLiteral("token")));
        QCOMPARE(paste(keyboard), std::optional<bool>(false));
        QVERIFY(keyboard.hasGivenUp());
        QCOMPARE(paste(keyboard), std::optional<bool>(false));
        QTest::qWait(100);
        QCOMPARE(portal.calls(),
                 (QStringList{"CreateSession", "SelectDevices types=1 persist=2 token=", "Start"}));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("token"))));
    }

    void noPortalOnTheBus() {
        QVERIFY(!desktop::PortalKeyboard::isAvailable(QDBusConnection::sessionBus()));
    }
};

QTEST_GUILESS_MAIN(TestPortalKeyboard)
#include "tst_portalkeyboard.moc"

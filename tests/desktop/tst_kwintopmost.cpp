// SPDX-License-Identifier: MIT
// Keeping a window above on KDE Plasma's Wayland session through KWin's scripting, against a
// fake KWin of ours on a private session bus.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QTest>
#include <optional>

#include "desktop/bus/kwintopmost.h"

namespace {

constexpr int kWaitMs = 10000;

/** Whether KWin's scripting is on the bus, once the bus answered. */
std::optional<bool> available() {
    QObject context;
    std::optional<bool> there;
    desktop::KWinTopmost::checkAvailable(QDBusConnection::sessionBus(), &context,
                                         [&](bool yes) { there = yes; });
    (void)QTest::qWaitFor([&] { return there.has_value(); }, kWaitMs);
    return there;
}

class FakeKWin final {
  public:
    FakeKWin() { m_process.start(QStringLiteral(FAKE_KWIN)); }
    ~FakeKWin() {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool isReady() {
        return QTest::qWaitFor([this] { return !calls(0).isEmpty() || m_ready; }, kWaitMs) &&
               m_ready;
    }
    /** The calls seen so far, waiting until there are at least count. */
    QStringList calls(int count) {
        (void)QTest::qWaitFor(
            [&] {
                m_process.waitForReadyRead(10);
                while (m_process.canReadLine()) {
                    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                    if (line == QLatin1String("ready"))
                        m_ready = true;
                    else
                        m_calls << line;
                }
                return m_calls.size() >= count;
            },
            count > 0 ? kWaitMs : 0);
        return m_calls;
    }

  private:
    QProcess m_process;
    QStringList m_calls;
    bool m_ready = false;
};

}  // namespace

class TestKWinTopmost final : public QObject {
    Q_OBJECT
  private slots:
    void notAvailableWithoutKWin() { QCOMPARE(available(), std::optional<bool>(false)); }

    void aScriptKeepsTheWindowAboveWhileTheOptionIsOn() {
        FakeKWin kwin;
        QVERIFY(kwin.isReady());
        QCOMPARE(available(), std::optional<bool>(true));
        const QString name =
            QStringLiteral("picoran-topmost-%1").arg(QCoreApplication::applicationPid());
        const QString pid = QString::number(QCoreApplication::applicationPid());
        // Quotes and a backslash in a title must not end the script's string.
        const QString title = QStringLiteral("ﾘﾓｺﾝ \"(^o^)\" \\");
        const QString titleInScript = QStringLiteral("var title = \"ﾘﾓｺﾝ \\\"(^o^)\\\" \\\\\";");
        {
            desktop::KWinTopmost topmost(QDBusConnection::sessionBus());
            topmost.set(title, true);
            QStringList calls = kwin.calls(3);
            QCOMPARE(calls.mid(0, 2), QStringList({"unload " + name + " false", "load " + name}));
            QString run = calls.value(2);
            QVERIFY2(run.startsWith("run " + name + " "), qPrintable(run));
            QVERIFY2(run.contains("w.keepAbove = true"), qPrintable(run));
            QVERIFY2(run.contains("var pid = " + pid + ";"), qPrintable(run));
            QVERIFY2(run.contains(titleInScript), qPrintable(run));

            // The re-assertion every second asks again: nothing goes to KWin.
            topmost.set(title, true);
            topmost.set(title, false);
            calls = kwin.calls(6);
            QCOMPARE(calls.mid(3, 2), QStringList({"unload " + name + " true", "load " + name}));
            run = calls.value(5);
            QVERIFY2(run.contains("w.keepAbove = false"), qPrintable(run));
            QVERIFY2(run.contains(titleInScript), qPrintable(run));
        }
        // Gone with the program: no script of ours stays loaded in KWin.
        QCOMPARE(kwin.calls(7).value(6), "unload " + name + " true");
        QCOMPARE(kwin.calls(7).size(), 7);
    }
};

QTEST_GUILESS_MAIN(TestKWinTopmost)
#include "tst_kwintopmost.moc"

// SPDX-License-Identifier: MIT
// Start-up against a desktop portal that the bus has to start first and that takes 2 s to
// come up (the test runs under dbus-run-session with slowportalbus.conf, and there is no
// compositor to type through): the main window is on screen before anything asks the
// portal, and the way of the paste keys and the chord arrive after it answered.
#include <signal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTemporaryDir>
#include <QTest>

#include "app/program.h"
#include "app/standarderror.h"
#include "desktop/wayland/waylanddesktop.h"
#include "windows/main/mainwindow.h"
#include "windows/quietgrabs.h"
#include "windows/windowfixture.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int kPortalUpMs = 20000;
const QString kPortal = u"org.freedesktop.portal.Desktop"_s;
}  // namespace

class TestStartUp final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }

    void theFirstFrameWaitsForNoPortal() {
        fixture::FreshStoreFolder folder;
        fixture::ScriptedPrompts prompts;
        windows::setPrompts(&prompts);
        fixture::StandardErrorCapture standardError;
        auto* desktop = new desktop::WaylandDesktop(folder.path() + u"/token"_s);
        app::Program program{std::unique_ptr<desktop::Desktop>(desktop)};
        program.setExitFunction([](int) {});
        // What happened, in order; at the first frame, whether the portal was up already.
        QStringList events;
        connect(&program, &app::Program::pastFirstFrame, this, [&] {
            const bool up = QDBusConnection::sessionBus().interface()->isServiceRegistered(kPortal);
            events << (up ? u"first frame, portal up"_s : u"first frame"_s);
        });
        connect(&program, &app::Program::desktopStarted, this, [&](desktop::PasteKeysWay way) {
            events << (way == desktop::PasteKeysWay::Portal ? u"keys through the portal"_s
                                                            : u"keys another way"_s);
        });
        QVERIFY(program.startUp());
        QVERIFY(QTest::qWaitForWindowExposed(&program.mainWindow()));
        // Asked for before the portal answered: not yet, and nothing said about it.
        QVERIFY(!desktop->sendsPasteKeys());

        QTRY_COMPARE_WITH_TIMEOUT(
            events, (QStringList{u"first frame"_s, u"keys through the portal"_s}), kPortalUpMs);
        QVERIFY(desktop->sendsPasteKeys());
        QTRY_VERIFY_WITH_TIMEOUT(standardError.said().size() == 2, kPortalUpMs);
        const QStringList said = standardError.said();
        QVERIFY2(said.contains(
                     u"picoran: 貼り付けのキーはリモートデスクトップのポータルで送ります"
                     u"（ドロップできない所はクリックで貼り付け、初回は許可を求められます）。"_s),
                 qPrintable(said.join(u'\n')));
        QVERIFY2(!said.filter(u"デスクトップのショートカットに登録しました"_s).isEmpty(),
                 qPrintable(said.join(u'\n')));
        QVERIFY(prompts.calls.isEmpty());
        windows::setPrompts(nullptr);
    }

    void cleanupTestCase() {
        // The bus started the portal: it would outlive the bus, and hold the test's output.
        QDBusConnectionInterface* names = QDBusConnection::sessionBus().interface();
        const uint pid =
            names->isServiceRegistered(kPortal) ? names->servicePid(kPortal).value() : 0;
        if (pid > 0) ::kill(pid_t(pid), SIGTERM);
    }

  private:
    QTemporaryDir m_runtime;
};

FIXTURE_TEST_MAIN(TestStartUp)
#include "tst_startup.moc"

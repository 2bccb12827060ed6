// SPDX-License-Identifier: MIT
#include <QFile>
#include <QProcess>
#include <QTest>
#include <memory>

#include "app/program.h"
#include "desktop/bus/fcitxfacecommit.h"
#include "desktop/pastetargetprocess.h"
#include "kao/facehistory.h"
#include "system/fcitxclient.h"
#include "wayland/waylandprobe.h"
#include "windows/main/mainwindow.h"
#include "windows/picker/picker.h"
#include "windows/picker/pickerwindow.h"
#include "windows/remote/remotepalette.h"
#include "windows/windowfixture.h"

using namespace Qt::StringLiterals;

namespace {

// Runs the whole program inside the test process against a private fcitx5 server and checks one
// pick from keypress to delivered text. The setup starts the server with the addon, then the
// program, and both stay up for every row. Each row starts a field program of its own, focuses it,
// asks for the picker through a second process and types the key that picks. What the field
// received, the palette's title and tooltip, and the clipboard then tell which way the face went.
constexpr int kWaitMs = 10000;

}  // namespace

/**
 * The picker's pick written by our fcitx5 addon into a Qt 6 line edit and a GTK 3 entry on a
 * wlroots compositor, the fields reaching fcitx5 through their toolkits' frontends, on a
 * private bus: once, the clipboard left alone, and typing going on after it.
 */
class TestFaceCommitWayland final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    // Ends the program while the server and the folders it was started with still exist.
    void cleanupTestCase() { m_program.reset(); }
    void pickedThroughTheInputMethod_data();
    void pickedThroughTheInputMethod();

  private:
    std::unique_ptr<fixture::ProgramFolders> m_folders;
    std::unique_ptr<testing::FcitxServer> m_server;
    WaylandProbe m_hand;
    std::unique_ptr<app::Program> m_program;
};

void TestFaceCommitWayland::initTestCase() {
    m_folders = std::make_unique<fixture::ProgramFolders>();
    QVERIFY(m_hand.isReady());
    m_server = std::make_unique<testing::FcitxServer>();
    m_server->setRuntimeDir(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    m_server->addAddon(QStringLiteral(ADDON_CONF));
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    // Set before any row starts its field program, which takes its environment from this process.
    qputenv("GTK_IM_MODULE", "fcitx");
    qputenv("QT_IM_MODULE", "fcitx");
    m_program = std::make_unique<app::Program>();
    m_program->setExitFunction([](int) {});
    QVERIFY(m_program->startUp());
    QVERIFY(QTest::qWaitForWindowExposed(&m_program->mainWindow()));
    QVERIFY(WaylandProbe::place(&m_program->mainWindow(), QRect(QPoint(50, 650), QSize())));
}

void TestFaceCommitWayland::pickedThroughTheInputMethod_data() {
    QTest::addColumn<bool>("gtk");
    QTest::newRow("Qt line edit") << false;
    QTest::newRow("GTK 3 entry") << true;
}

void TestFaceCommitWayland::pickedThroughTheInputMethod() {
    QFETCH(bool, gtk);
    const QString title = gtk ? u"gtk field"_s : u"qt field"_s;
    // A new process for each row, so its received list starts empty and can be compared whole
    // further down.
    PasteTargetProcess target(
        gtk ? QStringLiteral(PYTHON) : QStringLiteral(PASTE_TARGET),
        gtk ? QStringList{QStringLiteral(GTK_PASTE_TARGET), u"--title"_s, title}
            : QStringList{u"--title"_s, title});
    QVERIFY(target.window(kWaitMs) != 0);
    QVERIFY(QTest::qWaitFor(
        [&] { return WaylandProbe::place(title, QRect(100, 100, 400, 120), 0, 500); }, kWaitMs));
    // The middle of the field's window: 100 + 400 / 2 = 300 across and 100 + 120 / 2 = 160 down.
    QVERIFY(m_hand.click(QPoint(300, 160)));
    QTRY_VERIFY_WITH_TIMEOUT(WaylandProbe::isFocused(title), kWaitMs);
    const QString program = gtk ? u"gtkpastetarget.py"_s : u"paste_target"_s;
    // The compositor's focus alone is not enough: fcitx5 must also hold a focused context for this
    // program before the pick begins.
    QTRY_VERIFY_WITH_TIMEOUT(m_server->hasFocusedContext(program), kWaitMs);
    const std::optional<QString> before = WaylandProbe::clipboard();

    QProcess pick;
    pick.start(QStringLiteral(PICORAN_EXE), {u"--pick"_s});
    // Waiting this way keeps the event loop running, so the program in this process can act on the
    // request meanwhile.
    QTRY_COMPARE_WITH_TIMEOUT(pick.state(), QProcess::NotRunning, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_program->picker() && m_program->picker()->window(), kWaitMs);
    windows::PickerWindow* picker = m_program->picker()->window();
    QVERIFY(QTest::qWaitForWindowActive(picker));
    // The key goes to whichever window the compositor has focused, so Qt calling the picker active
    // does not suffice.
    QTRY_VERIFY_WITH_TIMEOUT(WaylandProbe::isFocused(u"顔文字を選ぶ"_s), kWaitMs);
    QVERIFY(WaylandProbe::type(u"2"_s));

    const QString face = u"(ｰ_ｰ#)"_s;
    QTRY_COMPARE_WITH_TIMEOUT(target.received(), QStringList{face}, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_program->palette().windowTitle(), face + u" →IME"_s, kWaitMs);
    QVERIFY(m_program->palette().toolTip().contains(program));
    QTRY_VERIFY_WITH_TIMEOUT(WaylandProbe::isFocused(title), kWaitMs);
    QCOMPARE(WaylandProbe::clipboard(), before);
    // Typing goes on as typed, and the face came once. The field may not have been cleared
    // yet, so the letter can arrive after the face.
    QVERIFY(WaylandProbe::type(u"a"_s));
    QTRY_COMPARE_WITH_TIMEOUT(target.received().size(), 2, kWaitMs);
    const QString next = target.received().at(1);
    QVERIFY2(next == u"a"_s || next == face + u"a"_s, qPrintable(next));
    // The wait above ends as soon as there are two entries; this pause lets a late third one show
    // up.
    QTest::qWait(300);
    QCOMPARE(target.received().size(), 2);
}

QTEST_MAIN(TestFaceCommitWayland)
#include "tst_facecommit_wayland.moc"

// SPDX-License-Identifier: MIT
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <optional>

#include "app/program.h"
#include "desktop/bus/fcitxfacecommit.h"
#include "desktop/pastetargetprocess.h"
#include "desktop/x11probe.h"
#include "kao/facehistory.h"
#include "system/fcitxclient.h"
#include "system/fcitxfield.h"
#include "system/pointerscript.h"
#include "windows/main/mainwindow.h"
#include "windows/picker/picker.h"
#include "windows/picker/pickerwindow.h"
#include "windows/remote/remotepalette.h"
#include "windows/windowfixture.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 15000;

enum class Toolkit { Qt, Gtk };

}  // namespace

Q_DECLARE_METATYPE(Toolkit)

/**
 * Faces written by our fcitx5 addon into a Qt 6 line edit and a GTK 3 entry, each a program
 * of its own whose toolkit hands its fields to fcitx5 as a user's programs do, on a private X
 * server and bus: through the program's side alone, and picked in the whole program's picker.
 */
class TestFaceCommitFieldsX11 final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void committedExactly_data();
    void committedExactly();
    void pickedThroughTheInputMethod_data();
    void pickedThroughTheInputMethod();
    void passwordFieldRefuses_data();
    void passwordFieldRefuses();
    void releasedOverAWindowWithoutDrops();
    void pickedWithoutTheAddon();

  private:
    PasteTargetProcess& target(Toolkit toolkit) { return toolkit == Toolkit::Qt ? *m_qt : *m_gtk; }
    desktop::WindowId window(Toolkit toolkit) const {
        return toolkit == Toolkit::Qt ? m_qtWindow : m_gtkWindow;
    }
    static QString program(Toolkit toolkit) {
        return toolkit == Toolkit::Qt ? u"paste_target"_s : u"gtkpastetarget.py"_s;
    }
    std::unique_ptr<PasteTargetProcess> start(Toolkit toolkit, const QStringList& more = {});
    bool focus(desktop::WindowId window, const QString& program);
    // A letter typed next arrives as itself: nothing was left held down.
    void letterArrives(PasteTargetProcess& target, const QString& face);
    void pick(const QString& key);

    X11Probe m_hand;
    std::unique_ptr<testing::FcitxServer> m_server;
    std::unique_ptr<PasteTargetProcess> m_qt;
    std::unique_ptr<PasteTargetProcess> m_gtk;
    desktop::WindowId m_qtWindow = 0;
    desktop::WindowId m_gtkWindow = 0;
    std::unique_ptr<fixture::ProgramFolders> m_folders;
    std::unique_ptr<app::Program> m_program;
};

std::unique_ptr<PasteTargetProcess> TestFaceCommitFieldsX11::start(Toolkit toolkit,
                                                                   const QStringList& more) {
    if (toolkit == Toolkit::Qt)
        return std::make_unique<PasteTargetProcess>(
            QStringLiteral(PASTE_TARGET),
            QStringList{u"--title"_s, u"qt field"_s, u"--at"_s, u"600,600"_s} + more);
    return std::make_unique<PasteTargetProcess>(
        QStringLiteral(PYTHON),
        QStringList{QStringLiteral(GTK_PASTE_TARGET), u"--title"_s, u"gtk field"_s} + more);
}

void TestFaceCommitFieldsX11::initTestCase() {
    QVERIFY(m_hand.isOpen());
    // The program's runtime folder is the session's, where fcitx5 writes the addon's key too.
    m_folders = std::make_unique<fixture::ProgramFolders>();
    m_folders->storeView(true, {0, 400}, {1000, 100});
    m_server = std::make_unique<testing::FcitxServer>();
    m_server->setRuntimeDir(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    m_server->addAddon(QStringLiteral(ADDON_CONF));
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    // What a desktop session sets for fcitx5; the targets inherit it.
    qputenv("GTK_IM_MODULE", "fcitx");
    qputenv("QT_IM_MODULE", "fcitx");
    qputenv("XMODIFIERS", "@im=fcitx");
    m_qt = start(Toolkit::Qt);
    m_gtk = start(Toolkit::Gtk);
    m_qtWindow = m_qt->window(kWaitMs);
    m_gtkWindow = m_gtk->window(kWaitMs);
    QVERIFY(m_qtWindow != 0 && m_gtkWindow != 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_hand.managedClient(m_qtWindow) != 0, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_hand.managedClient(m_gtkWindow) != 0, kWaitMs);
    // As a user who has typed in both: Qt's frontend tells fcitx5 a field's hints from the
    // field's second focus on.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(focus(m_qtWindow, program(Toolkit::Qt)));
        QVERIFY(focus(m_gtkWindow, program(Toolkit::Gtk)));
    }

    m_program = std::make_unique<app::Program>();
    m_program->setExitFunction([](int) {});
    QVERIFY(m_program->startUp());
    QVERIFY(QTest::qWaitForWindowExposed(&m_program->mainWindow()));
}

void TestFaceCommitFieldsX11::cleanupTestCase() {
    m_program.reset();
}

bool TestFaceCommitFieldsX11::focus(desktop::WindowId window, const QString& program) {
    return testing::clickIntoField(m_hand, *m_server, window, program, kWaitMs);
}

void TestFaceCommitFieldsX11::letterArrives(PasteTargetProcess& target, const QString& face) {
    const qsizetype before = target.received().size();
    m_hand.typeKey("a");
    QTRY_VERIFY_WITH_TIMEOUT(target.received().size() > before, kWaitMs);
    // The field may not have been cleared yet, so it can arrive after the face.
    const QString next = target.received().at(before);
    QVERIFY2(next == u"a"_s || next == face + u"a"_s, qPrintable(next));
    QTest::qWait(100);
    QCOMPARE(target.received().size(), before + 1);
}

void TestFaceCommitFieldsX11::committedExactly_data() {
    QTest::addColumn<Toolkit>("toolkit");
    QTest::addColumn<QString>("face");
    for (Toolkit toolkit : {Toolkit::Qt, Toolkit::Gtk}) {
        const char* in = toolkit == Toolkit::Qt ? "Qt line edit" : "GTK 3 entry";
        QTest::addRow("%s: spaces at both ends", in) << toolkit << u" (^_^) "_s;
        QTest::addRow("%s: backslashes", in) << toolkit << u"\\(^o^)/"_s;
        QTest::addRow("%s: quotes", in) << toolkit << u"(\"ﾟдﾟ\")'"_s;
        QTest::addRow("%s: beyond code page 932", in) << toolkit << u"ʕ•ᴥ•ʔ♡"_s;
    }
}

void TestFaceCommitFieldsX11::committedExactly() {
    QFETCH(Toolkit, toolkit);
    QFETCH(QString, face);
    // Away and back, as a person's field has before a pick: Qt's frontend can make a field's
    // input context anew when its window comes up again, and says what the field is only at
    // the focus after that.
    const Toolkit other = toolkit == Toolkit::Qt ? Toolkit::Gtk : Toolkit::Qt;
    QVERIFY(focus(window(other), program(other)));
    QVERIFY(focus(window(toolkit), program(toolkit)));
    PasteTargetProcess& field = target(toolkit);
    const qsizetype before = field.received().size();
    QTest::qWait(150);  // a person's pace, for the addon's rate limit
    desktop::FcitxFaceCommit commit;
    std::optional<desktop::CommitAnswer> answer;
    commit.commit(face, {}, [&](const desktop::CommitAnswer& a) { answer = a; });
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), kWaitMs);
    QVERIFY2(answer->committed, qPrintable(answer->reason));
    QCOMPARE(answer->program, program(toolkit));
    QTRY_VERIFY_WITH_TIMEOUT(field.received().size() > before, kWaitMs);
    QCOMPARE(field.received().at(before), face);
    letterArrives(field, face);
}

void TestFaceCommitFieldsX11::pick(const QString& key) {
    m_program->carryOut(app::Command::Pick);
    windows::PickerWindow* picker = m_program->picker()->window();
    QVERIFY(picker);
    QVERIFY(QTest::qWaitForWindowActive(picker));
    QTRY_COMPARE_WITH_TIMEOUT(m_hand.focus(), desktop::WindowId(picker->winId()), kWaitMs);
    m_hand.typeKey(key.toLatin1().constData());
    QTRY_VERIFY_WITH_TIMEOUT(!picker->isVisible(), kWaitMs);
}

void TestFaceCommitFieldsX11::pickedThroughTheInputMethod_data() {
    QTest::addColumn<Toolkit>("toolkit");
    QTest::newRow("Qt line edit") << Toolkit::Qt;
    QTest::newRow("GTK 3 entry") << Toolkit::Gtk;
}

void TestFaceCommitFieldsX11::pickedThroughTheInputMethod() {
    QFETCH(Toolkit, toolkit);
    // What the user had copied before.
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(u"the user's text"_s, QClipboard::Clipboard);
    clipboard->setText(u"the user's selection"_s, QClipboard::Selection);
    QVERIFY(focus(window(toolkit), program(toolkit)));
    PasteTargetProcess& field = target(toolkit);
    const qsizetype before = field.received().size();
    pick(u"2"_s);
    QTRY_VERIFY_WITH_TIMEOUT(field.received().size() > before, kWaitMs);
    QCOMPARE(field.received().at(before), u"(ｰ_ｰ#)"_s);
    QTest::qWait(300);
    QCOMPARE(field.received().size(), before + 1);  // once: no paste keys after it
    QCOMPARE(clipboard->text(QClipboard::Clipboard), u"the user's text"_s);
    QCOMPARE(clipboard->text(QClipboard::Selection), u"the user's selection"_s);
    QCOMPARE(m_program->history().faces().value(0), u"(ｰ_ｰ#)"_s);
    QCOMPARE(m_program->palette().windowTitle(), u"(ｰ_ｰ#) →IME"_s);
    QVERIFY(m_program->palette().toolTip().contains(program(toolkit)));
    letterArrives(field, u"(ｰ_ｰ#)"_s);
}

void TestFaceCommitFieldsX11::passwordFieldRefuses_data() {
    QTest::addColumn<Toolkit>("toolkit");
    QTest::addColumn<int>("visits");           // how often the field took the focus
    QTest::addColumn<QStringList>("reasons");  // either is a refusal for the right cause
    QTest::addColumn<bool>("duringCall");      // the last focus comes while the call waits
    // Qt's frontend tells a password field's hints from its second focus on; at its first,
    // nothing tells it from an ordinary field. The window manager may already have given the
    // new window its first focus as it mapped it, and then the hints can be there in time.
    const QStringList unknownOrPassword{u"field-kind-unknown"_s, u"password-field"_s};
    const QStringList password{u"password-field"_s};
    QTest::newRow("Qt line edit, first focus") << Toolkit::Qt << 1 << unknownOrPassword << false;
    QTest::newRow("Qt line edit, back to it") << Toolkit::Qt << 2 << password << false;
    QTest::newRow("Qt line edit, back to it as after a pick")
        << Toolkit::Qt << 2 << password << true;
    QTest::newRow("GTK 3 entry, first focus") << Toolkit::Gtk << 1 << password << false;
    QTest::newRow("GTK 3 entry, back to it as after a pick")
        << Toolkit::Gtk << 2 << password << true;
}

void TestFaceCommitFieldsX11::passwordFieldRefuses() {
    QFETCH(Toolkit, toolkit);
    QFETCH(int, visits);
    QFETCH(QStringList, reasons);
    QFETCH(bool, duringCall);
    const Toolkit other = toolkit == Toolkit::Qt ? Toolkit::Gtk : Toolkit::Qt;
    std::unique_ptr<PasteTargetProcess> secret = start(toolkit, {u"--password"_s});
    const desktop::WindowId id = secret->window(kWaitMs);
    QVERIFY(id != 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_hand.managedClient(id) != 0, kWaitMs);
    // Its first focus is the window manager's as it maps the new window, or else this one.
    QVERIFY(focus(id, program(toolkit)));
    for (int i = 1; i < visits; ++i) {
        QVERIFY(focus(window(other), program(other)));
        if (i + 1 < visits || !duringCall) QVERIFY(focus(id, program(toolkit)));
    }
    desktop::FcitxFaceCommit commit;
    std::optional<desktop::CommitAnswer> answer;
    if (duringCall) {
        // Our own window has the focus as the call comes, as the picker has.
        const QString own = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QVERIFY(focus(m_program->mainWindow().winId(), own));
        QTest::qWait(150);
        commit.commit(u"(^o^)"_s, {}, [&](const desktop::CommitAnswer& a) { answer = a; });
        QVERIFY(focus(id, program(toolkit)));
    } else {
        QTest::qWait(150);
        commit.commit(u"(^o^)"_s, {}, [&](const desktop::CommitAnswer& a) { answer = a; });
    }
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), kWaitMs);
    QVERIFY2(!answer->committed, qPrintable(answer->reason));
    QVERIFY2(reasons.contains(answer->reason), qPrintable(answer->reason));
    QTest::qWait(300);
    QVERIFY(secret->received().isEmpty());
}

void TestFaceCommitFieldsX11::releasedOverAWindowWithoutDrops() {
    std::unique_ptr<PasteTargetProcess> noDrops = start(Toolkit::Qt, {u"--no-drops"_s});
    const desktop::WindowId id = noDrops->window(kWaitMs);
    QVERIFY(id != 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_hand.managedClient(id) != 0, kWaitMs);
    windows::RemotePalette& palette = m_program->palette();
    QVERIFY(QTest::qWaitForWindowExposed(&palette));
    auto* button = palette.findChild<QPushButton*>(u"cmdKao(0)"_s);
    QVERIFY(button);
    QTRY_VERIFY_WITH_TIMEOUT(isPlaced(m_hand, &palette), kWaitMs);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(u"the user's text"_s, QClipboard::Clipboard);
    clipboard->setText(u"the user's selection"_s, QClipboard::Selection);
    PointerScript script(m_hand);
    script.drag(button->mapToGlobal(button->rect().center()), m_hand.centre(id), [] {});
    QTRY_VERIFY_WITH_TIMEOUT(script.isDone(), kWaitMs);
    const QString face = m_program->editor().gousei();
    QTRY_VERIFY_WITH_TIMEOUT(!noDrops->received().isEmpty(), kWaitMs);
    QCOMPARE(noDrops->received(), QStringList{face});
    QTRY_COMPARE_WITH_TIMEOUT(palette.windowTitle(), face.trimmed() + u" →IME"_s, kWaitMs);
    QTest::qWait(300);
    QCOMPARE(noDrops->received().size(), 1);  // once: no paste keys after it
    QCOMPARE(clipboard->text(QClipboard::Clipboard), u"the user's text"_s);
    QCOMPARE(clipboard->text(QClipboard::Selection), u"the user's selection"_s);
    letterArrives(*noDrops, face);
}

void TestFaceCommitFieldsX11::pickedWithoutTheAddon() {
    // fcitx5 goes on without the addon: the pick is pasted as before, through the clipboard.
    m_server->stop();
    m_server = std::make_unique<testing::FcitxServer>();
    m_server->setRuntimeDir(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QVERIFY(focus(m_qtWindow, program(Toolkit::Qt)));
    const qsizetype before = m_qt->received().size();
    pick(u"2"_s);
    QTRY_VERIFY_WITH_TIMEOUT(m_qt->received().size() > before, kWaitMs);
    QCOMPARE(m_qt->received().at(before), u"(ｰ_ｰ#)"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"(ｰ_ｰ#)"_s);
    QCOMPARE(m_program->palette().windowTitle(), u"(ｰ_ｰ#)"_s);
    letterArrives(*m_qt, u"(ｰ_ｰ#)"_s);
}

QTEST_MAIN(TestFaceCommitFieldsX11)
#include "tst_facecommit_fields_x11.moc"

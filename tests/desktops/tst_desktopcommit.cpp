// SPDX-License-Identifier: MIT
// The whole program on a real headless GNOME or KDE Plasma session with fcitx5 and our addon
// on the session's bus, the fields of other programs reaching fcitx5 through their toolkits'
// im modules as a user's do: the picker's pick and the armed click written into a Qt field
// and a GTK 3 entry by the input method, once, without the clipboard and without keys.

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/program.h"
#include "desktop/pastetargetprocess.h"
#include "desktops/desktopprobe.h"
#include "kao/kaoslots.h"
#include "system/fcitxclient.h"
#include "wayland/waylandprobe.h"
#include "windows/drag/pastenotice.h"
#include "windows/picker/picker.h"
#include "windows/picker/pickerwindow.h"
#include "windows/remote/remotepalette.h"
#include "windows/windowfixture.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 15000;
// Long enough for a key left down to repeat, or a paste sent after the commit to arrive.
constexpr int kNothingMoreMs = 800;
const QPoint kEmptyPlace(1180, 940);  // nothing is ever shown there
const QString kPickerTitle = u"顔文字を選ぶ"_s;

// evdev key codes
constexpr int kKeyOne = 2, kKeyA = 30;

struct Field {
    QString title;
    QString program;  // as its frontend names it to fcitx5
    QPoint at;
    std::unique_ptr<PasteTargetProcess> process;
    QPoint click;  // inside the field
};

}  // namespace

class TestDesktopCommit final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void aPickGoesThroughTheInputMethod_data();
    void aPickGoesThroughTheInputMethod();
    void anArmedClickGoesThroughTheInputMethod_data();
    void anArmedClickGoesThroughTheInputMethod();
    void aPickTheInputMethodCannotTakeGoesTheUsualWay_data();
    void aPickTheInputMethodCannotTakeGoesTheUsualWay();

  private:
    static void fields();
    QStringList received(int field) { return m_fields[field].process->received(); }
    void focus(int field);
    kao::Kao useFace(const QStringList& parts);
    void typeAfterwards(int field, const QString& face);
    void arriveOnceThroughTheInputMethod(int field, qsizetype before, const QString& face);
    void pick();
    void restartWithoutTheAddon();
    void consentOnce();

    fixture::FreshStoreFolder m_store;
    fixture::ScriptedPrompts m_prompts;
    std::unique_ptr<testing::FcitxServer> m_server;
    std::unique_ptr<WaylandProbe> m_hand;
    std::array<Field, 3> m_fields;
    std::unique_ptr<app::Program> m_program;
    QPushButton* m_button = nullptr;
    bool m_withoutAddon = false;
    bool m_consented = false;
};

void TestDesktopCommit::initTestCase() {
    windows::setPrompts(&m_prompts);
    m_hand = desktops::hand();
    QVERIFY(m_hand->isReady());
    // fcitx5 on the session's bus, writing the addon's key where the program looks for it.
    m_server = std::make_unique<testing::FcitxServer>();
    m_server->setRuntimeDir(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    m_server->addAddon(QStringLiteral(ADDON_CONF));
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));

    m_fields[0] = {u"qt field"_s, u"paste_target"_s, QPoint(60, 120), nullptr, {}};
    m_fields[1] = {u"gtk entry"_s, u"gtkpastetarget.py"_s, QPoint(60, 340), nullptr, {}};
    m_fields[0].process = std::make_unique<PasteTargetProcess>(
        QStringLiteral(PASTE_TARGET), QStringList{u"--title"_s, m_fields[0].title});
    m_fields[1].process = std::make_unique<PasteTargetProcess>(
        QStringLiteral(PYTHON),
        QStringList{QStringLiteral(GTK_PASTE_TARGET), u"--title"_s, m_fields[1].title});
    // A GTK 3 entry without fcitx5's im module talks to the desktop's own input method, and
    // fcitx5 never sees it.
    m_fields[2] = {u"gtk entry, no fcitx5"_s, {}, QPoint(60, 560), nullptr, {}};
    m_fields[2].process = std::make_unique<PasteTargetProcess>(
        u"/usr/bin/env"_s,
        QStringList{u"-u"_s, u"GTK_IM_MODULE"_s, QStringLiteral(PYTHON),
                    QStringLiteral(GTK_PASTE_TARGET), u"--title"_s, m_fields[2].title});
    for (Field& field : m_fields) {
        QVERIFY2(field.process->window(kWaitMs) != 0, qPrintable(field.title));
        const auto click = desktops::placeField(field.title, field.at);
        QVERIFY(click);
        field.click = *click;
    }

    QVERIFY(
        desktops::installDesktopEntry(u"io.github.picoran.Picoran"_s, QStringLiteral(PICORAN_EXE)));
    store::SettingsStore().write(store::Area::Picoran, store::keys::kFormMain, store::keys::kRCon,
                                 "True");  // the palette shows
    m_program = std::make_unique<app::Program>();
    m_program->setExitFunction([](int) {});
    QVERIFY(m_program->startUp());
    // A pick handed over before the program listens would start a second copy.
    QTRY_VERIFY_WITH_TIMEOUT(m_program->handOverServer() != nullptr, kWaitMs);
    windows::RemotePalette& palette = m_program->palette();
    QVERIFY(QTest::qWaitForWindowExposed(&palette));
    QVERIFY(QTest::qWaitForWindowExposed(&m_program->mainWindow()));
    QVERIFY(desktops::place(&m_program->mainWindow(), QPoint(560, 560)));
    QVERIFY(desktops::place(&palette, QPoint(700, 120)));
    m_button = palette.findChild<QPushButton*>(u"cmdKao(0)"_s);
    QVERIFY(m_button);
    QVERIFY(desktops::clickUntilFocused(*m_hand, m_fields[1].click, m_fields[1].title));
    // Qt's frontend says what a field is only from its second focus on, as a user's field
    // has had.
    for (int i = 0; i < 2; ++i) {
        focus(0);
        focus(1);
        if (QTest::currentTestFailed()) return;
    }
}

void TestDesktopCommit::cleanup() {
    // A row that failed with the picker open must not leave it over the fields.
    if (m_program && m_program->picker() && m_program->picker()->window())
        m_program->picker()->window()->hide();
}

void TestDesktopCommit::cleanupTestCase() {
    m_program.reset();
    for (Field& field : m_fields) field.process.reset();
    m_server.reset();
    windows::setPrompts(nullptr);
}

void TestDesktopCommit::fields() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QStringList>("parts");  // its eight parts
    const QStringList hash{"", "(", "ｰ", "_", "ｰ", "#", ")", ""};
    const QStringList heart{"", "(", "´", "∀", "`", ")", "♡", ""};
    for (int field : {0, 1}) {
        const char* in = field == 0 ? "Qt field" : "GTK 3 entry";
        QTest::addRow("%s, (ｰ_ｰ#)", in) << field << hash;
        QTest::addRow("%s, ♡", in) << field << heart;
    }
}

void TestDesktopCommit::focus(int field) {
    const Field& f = m_fields[field];
    QVERIFY(m_hand->click(f.click));
    QVERIFY2(desktops::waitFor(
                 [&](const desktops::Window& w) { return w.title == f.title && w.focused; }),
             qPrintable(f.title + u" never had the focus"_s));
    // Keys typed before its frontend has told fcitx5 of the focus would not be its own.
    if (f.program.isEmpty()) return;
    QTRY_VERIFY2_WITH_TIMEOUT(m_server->hasFocusedContext(f.program),
                              qPrintable(f.program + u" has no focused input context"_s), kWaitMs);
}

kao::Kao TestDesktopCommit::useFace(const QStringList& parts) {
    kao::Kao face;
    std::copy(parts.begin(), parts.end(), face.begin());
    m_program->faceSlots().setSlot(0, face);
    m_program->faceSlots().refreshKaoButton(0);
    [&] { QTRY_COMPARE(m_button->text(), kao::concat(face)); }();
    return face;
}

/** A letter typed into the field after the face arrives as typed: no key was left down. */
void TestDesktopCommit::typeAfterwards(int field, const QString& face) {
    const qsizetype before = received(field).size();
    QVERIFY(m_hand->tap(kKeyA));
    QTRY_VERIFY_WITH_TIMEOUT(received(field).size() > before, kWaitMs);
    // The field may not have been cleared yet, so the letter can arrive after the face.
    const QString next = received(field).at(before);
    QVERIFY2(next == u"a"_s || next == face + u"a"_s, qPrintable(next));
    QTest::qWait(kNothingMoreMs);
    QCOMPARE(received(field).mid(before), QStringList{next});
}

void TestDesktopCommit::arriveOnceThroughTheInputMethod(int field, qsizetype before,
                                                        const QString& face) {
    QTRY_VERIFY2_WITH_TIMEOUT(
        received(field).size() > before,
        qPrintable(u"nothing arrived; the field has "_s + received(field).join(u" | "_s)), kWaitMs);
    QCOMPARE(received(field).mid(before), QStringList{face});
    windows::RemotePalette& palette = m_program->palette();
    QTRY_COMPARE_WITH_TIMEOUT(
        palette.toolTip(),
        windows::noticeToolTip(windows::PasteNotice::InputMethod, face, m_fields[field].program),
        kWaitMs);
    // Under a title bar of the client's own (GNOME) the face is left out of the short title.
    QVERIFY2(palette.windowTitle().endsWith(u"→IME"_s), qPrintable(palette.windowTitle()));
    QTest::qWait(kNothingMoreMs);  // no paste keys after it
    QCOMPARE(received(field).mid(before), QStringList{face});
}

/** Opens the picker as a desktop's keybinding runs it, and picks its first face. */
void TestDesktopCommit::pick() {
    QProcess pick;
    pick.start(QStringLiteral(PICORAN_EXE), {u"--pick"_s});
    QTRY_COMPARE_WITH_TIMEOUT(pick.state(), QProcess::NotRunning, kWaitMs);
    QVERIFY2(pick.exitCode() == 0, pick.readAllStandardError().constData());
    QTRY_VERIFY_WITH_TIMEOUT(m_program->picker() && m_program->picker()->window(), kWaitMs);
    QVERIFY(desktops::waitFor(
        [](const desktops::Window& w) { return w.title == kPickerTitle && w.focused; }));
    // Keys go to the picker once it has heard of the keyboard's focus.
    QTRY_VERIFY_WITH_TIMEOUT(m_program->picker()->window()->isActiveWindow(), kWaitMs);
    QVERIFY(m_hand->tap(kKeyOne));
}

void TestDesktopCommit::aPickGoesThroughTheInputMethod_data() {
    fields();
}

void TestDesktopCommit::aPickGoesThroughTheInputMethod() {
    QFETCH(int, field);
    QFETCH(QStringList, parts);
    const kao::Kao face = useFace(parts);
    const QString picked = kao::concat(face);  // a pick goes without spaces
    QClipboard* clipboard = QGuiApplication::clipboard();
    qsizetype before = 0;
    // A loaded GNOME at times loses a face the addon reports committed into a Qt field; that
    // is said, and picked once more. Twice in a row fails the row.
    for (int attempt = 0; attempt < 2; ++attempt) {
        focus(field);
        if (QTest::currentTestFailed()) return;
        before = received(field).size();
        pick();
        if (QTest::currentTestFailed()) return;
        if (QTest::qWaitFor([&] { return received(field).size() > before; }, 3000)) break;
        qWarning("nothing arrived in the %s after a pick (the palette says: %s)",
                 qPrintable(m_fields[field].title), qPrintable(m_program->palette().toolTip()));
    }
    arriveOnceThroughTheInputMethod(field, before, picked);
    if (QTest::currentTestFailed()) return;
    // The user's clipboard was left alone: the program set neither selection.
    QVERIFY(!clipboard->ownsClipboard());
    QVERIFY(!clipboard->ownsSelection());
    typeAfterwards(field, picked);
}

void TestDesktopCommit::anArmedClickGoesThroughTheInputMethod_data() {
    fields();
}

void TestDesktopCommit::anArmedClickGoesThroughTheInputMethod() {
    QFETCH(int, field);
    QFETCH(QStringList, parts);
    const kao::Kao face = useFace(parts);
    const QString shown = kao::compose(face);
    windows::RemotePalette& palette = m_program->palette();
    const qsizetype before = received(field).size();
    const auto from = desktops::centreOnDesktop(m_button);
    QVERIFY(from);
    WaylandProbe::Drag how;
    how.started = [this] { return m_program->palette().findChild<QDrag*>() != nullptr; };
    QVERIFY(m_hand->drag(*from, kEmptyPlace, how));
    QTRY_COMPARE_WITH_TIMEOUT(palette.toolTip(),
                              windows::noticeToolTip(windows::PasteNotice::Armed, shown), kWaitMs);
    // The click counts once the focus leaves us, so the press must have given it to the
    // palette; a loaded desktop at times leaves it where it was.
    if (!QTest::qWaitFor(
            [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }, 1500)) {
        qWarning("the press on the palette left the focus elsewhere");
        QVERIFY(desktops::activate(&palette));
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::applicationState(), Qt::ApplicationActive,
                                  kWaitMs);
    }
    QVERIFY(m_hand->click(m_fields[field].click));
    arriveOnceThroughTheInputMethod(field, before, shown);
    if (QTest::currentTestFailed()) return;
    typeAfterwards(field, shown);
}

/** fcitx5 goes on as before, without our addon; the program's probe follows its key file. */
void TestDesktopCommit::restartWithoutTheAddon() {
    m_server.reset();
    const QString key = qEnvironmentVariable("XDG_RUNTIME_DIR") + u"/picoran-fcitx5.key"_s;
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(key), kWaitMs);
    m_server = std::make_unique<testing::FcitxServer>();
    m_server->setRuntimeDir(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    m_withoutAddon = true;
}

/** The first paste through the portal brings GNOME's consent: given, and not counted. */
void TestDesktopCommit::consentOnce() {
    if (std::exchange(m_consented, true)) return;
    focus(2);
    if (QTest::currentTestFailed()) return;
    const qsizetype before = received(2).size();
    pick();
    if (QTest::currentTestFailed()) return;
    QVERIFY2(desktops::allowRemoteInput(*m_hand),
             "the desktop's consent to remote input was not given");
    QTRY_VERIFY_WITH_TIMEOUT(received(2).size() > before, kWaitMs);
    QTest::qWait(kNothingMoreMs);
}

void TestDesktopCommit::aPickTheInputMethodCannotTakeGoesTheUsualWay_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("addon");
    // The addon is there but the field is not fcitx5's: the face must be copied while the
    // picker still has the focus, or the desktop refuses it and nothing arrives.
    QTest::newRow("a GTK 3 entry fcitx5 does not see") << 2 << true;
    QTest::newRow("without the addon, Qt field") << 0 << false;
    QTest::newRow("without the addon, GTK 3 entry") << 1 << false;
}

void TestDesktopCommit::aPickTheInputMethodCannotTakeGoesTheUsualWay() {
    QFETCH(int, field);
    QFETCH(bool, addon);
    if (!addon && !m_withoutAddon) restartWithoutTheAddon();
    if (QTest::currentTestFailed()) return;
    consentOnce();
    if (QTest::currentTestFailed()) return;
    const kao::Kao face = useFace({"", "(", "´", "∀", "`", ")", "♡", ""});
    const QString picked = kao::concat(face);
    focus(field);
    if (QTest::currentTestFailed()) return;
    const qsizetype before = received(field).size();
    pick();
    if (QTest::currentTestFailed()) return;
    // Copied and pasted with the portal's keys, which an im module lets through.
    QTRY_VERIFY_WITH_TIMEOUT(received(field).size() > before, kWaitMs);
    QTest::qWait(kNothingMoreMs);
    QCOMPARE(received(field).mid(before), QStringList{picked});
    QCOMPARE(m_program->palette().toolTip(), QString());
    QVERIFY(QGuiApplication::clipboard()->ownsClipboard());
    typeAfterwards(field, picked);
}

int main(int argc, char** argv) {
    // As a user's session sets it for fcitx5: our own windows go through it too.
    qputenv("QT_IM_MODULE", "fcitx");
    qputenv("GTK_IM_MODULE", "fcitx");
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(u"io.github.picoran.Picoran"_s);
    TestDesktopCommit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopcommit.moc"

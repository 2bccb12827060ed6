// SPDX-License-Identifier: MIT
// The whole program on a real headless GNOME or KDE Plasma session, natively on Wayland,
// against a Qt field and a GTK 3 entry of other programs: the armed paste, the picker's
// pick, the shortcut that opens the picker and a drop, each arriving exactly once.

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDrag>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/program.h"
#include "desktop/facedelivery.h"
#include "desktop/pastetargetprocess.h"
#include "desktops/desktopprobe.h"
#include "kao/kaoslots.h"
#include "wayland/waylandprobe.h"
#include "windows/drag/pastenotice.h"
#include "windows/picker/picker.h"
#include "windows/picker/pickerwindow.h"
#include "windows/remote/remotepalette.h"
#include "windows/windowfixture.h"

namespace {

constexpr int kWaitMs = 15000;
constexpr int kPastes = 10;
// After the delivery answered, its keys are out and let go: long enough for the paste they
// make, or a second one, to arrive.
constexpr int kLateArrivalMs = 300;
const QPoint kEmptyPlace(1180, 940);  // nothing is ever shown there
const QPoint kPalettePlace(700, 120);
const kao::Kao kFace{"", "(", "ｰ", "_", "ｰ", "#", ")", ""};
const QString kPickerTitle = QStringLiteral("顔文字を選ぶ");
const QString kAppId = QStringLiteral("io.github.picoran.Picoran");

// evdev key codes
constexpr int kKeyOne = 2, kKeyA = 30, kKeyK = 37, kKeyCtrl = 29, kKeyAlt = 56, kKeyEsc = 1;

/** Another program's text field, placed on the desktop once for every row. */
struct Field {
    QString title;
    QPoint at;
    std::unique_ptr<PasteTargetProcess> process;
    std::optional<QPoint> click;  // inside the field
};

}  // namespace

class TestDesktopFaces final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        windows::setPrompts(&m_prompts);
        m_hand = desktops::hand();
        QVERIFY(m_hand->isReady());
        m_fields[0] = {QStringLiteral("qt field"), QPoint(60, 120), nullptr, std::nullopt};
        m_fields[1] = {QStringLiteral("gtk entry"), QPoint(60, 340), nullptr, std::nullopt};
        m_fields[0].process = std::make_unique<PasteTargetProcess>(
            QStringLiteral(PASTE_TARGET), QStringList{"--title", m_fields[0].title});
        m_fields[1].process = std::make_unique<PasteTargetProcess>(
            QStringLiteral(PYTHON),
            QStringList{QStringLiteral(GTK_PASTE_TARGET), "--title", m_fields[1].title});
        for (Field& field : m_fields) {
            QVERIFY2(field.process->window(kWaitMs) != 0, qPrintable(field.title));
            field.click = desktops::placeField(field.title, field.at);
            QVERIFY(field.click);
        }

        QVERIFY(desktops::installDesktopEntry(kAppId, QStringLiteral(PICORAN_EXE)));
        store::SettingsStore().write(store::Area::Picoran, store::keys::kFormMain,
                                     store::keys::kRCon, "True");  // the palette shows
        m_program = std::make_unique<app::Program>();
        m_program->setExitFunction([](int) {});
        QVERIFY(m_program->startUp());
        connect(&m_program->desktop().delivery(), &desktop::FaceDelivery::delivered, this,
                [this](desktop::Gesture gesture) { m_told << gesture; });
        // GNOME 48 asks about the program's shortcut at its first start.
        m_portalShortcut = desktops::offersShortcuts();
        if (m_portalShortcut && desktops::current() == desktops::Desktop::Gnome)
            QVERIFY2(desktops::addShortcuts(*m_hand), "the shortcut was not added");
        m_program->faceSlots().setSlot(0, kFace);
        m_program->faceSlots().refreshKaoButton(0);
        windows::RemotePalette& palette = m_program->palette();
        QVERIFY(QTest::qWaitForWindowExposed(&palette));
        QVERIFY(QTest::qWaitForWindowExposed(&m_program->mainWindow()));
        QVERIFY(desktops::place(&m_program->mainWindow(), QPoint(560, 560)));
        QVERIFY(desktops::place(&palette, kPalettePlace));
        // The rows' own clicks check the focus.
        (void)desktops::clickUntilFocused(*m_hand, *m_fields[1].click, m_fields[1].title);
        m_button = palette.findChild<QPushButton*>(QStringLiteral("cmdKao(0)"));
        QTRY_COMPARE(m_button->text(), kao::concat(kFace));
        m_face = kao::compose(kFace);

        // A new portal session asks GNOME's consent; that first paste is not counted.
        armedPaste(m_fields[0], false);
        if (QTest::currentTestFailed()) return;
        QVERIFY2(desktops::allowRemoteInput(*m_hand),
                 "the desktop's consent to remote input was not given");
        QTRY_COMPARE_WITH_TIMEOUT(palette.windowTitle(), m_face, kWaitMs);
        settle(desktop::Gesture::ArmedClick);
        for (Field& field : m_fields) field.process->received();
        m_seen = {m_fields[0].process->received().size(), m_fields[1].process->received().size()};
    }

    void cleanup() {
        // A row that failed with the picker open must not leave it over the fields.
        if (m_program && m_program->picker() && m_program->picker()->window())
            m_program->picker()->window()->hide();
    }

    void cleanupTestCase() {
        m_program.reset();
        for (Field& field : m_fields) field.process.reset();
        windows::setPrompts(nullptr);
    }

    void anArmedPasteArrivesOnceEachTime_data() { fields(); }
    void anArmedPasteArrivesOnceEachTime() {
        QFETCH(int, field);
        Field& f = m_fields[field];
        int once = 0;
        for (int i = 0; i < kPastes; ++i) {
            const qsizetype before = received(field).size();
            armedPaste(f, true);
            if (QTest::currentTestFailed()) return;
            if (received(field).size() == before + 1 && received(field).last() == m_face) ++once;
        }
        qInfo("%s, armed pastes into the %s: %d of %d arrived once", qPrintable(desktops::name()),
              qPrintable(f.title), once, kPastes);
        QCOMPARE(once, kPastes);
        typeAfterwards(f, field, desktop::Gesture::ArmedClick);
    }

    void aPickArrivesInTheFieldThatHadTheFocus_data() { fields(); }
    void aPickArrivesInTheFieldThatHadTheFocus() {
        QFETCH(int, field);
        Field& f = m_fields[field];
        focus(f);
        if (QTest::currentTestFailed()) return;
        // As a desktop's keybinding runs it; the running copy answers from this event loop.
        QProcess pick;
        pick.start(QStringLiteral(PICORAN_EXE), {QStringLiteral("--pick")});
        QTRY_COMPARE_WITH_TIMEOUT(pick.state(), QProcess::NotRunning, kWaitMs);
        QCOMPARE(pick.exitCode(), 0);
        pickTheFirstFace(f, field);
    }

    void theShortcutOpensThePicker() {
        Field& f = m_fields[1];
        if (!m_portalShortcut) {
            // No GlobalShortcuts portal before GNOME 48: the picker's menu writes GNOME's own
            // keybinding, which the settings daemon runs. With the portal the chord was bound
            // at the start.
            m_program->carryOut(app::Command::Pick);
            QTRY_VERIFY_WITH_TIMEOUT(m_program->picker() && m_program->picker()->window() &&
                                         m_program->picker()->window()->isVisible(),
                                     kWaitMs);
            auto* add = m_program->picker()->window()->findChild<QAction*>(
                QStringLiteral("pickerGnomeShortcut"));
            QVERIFY(add);
            QTRY_VERIFY_WITH_TIMEOUT(add->isVisible() && add->isEnabled(), kWaitMs);
            m_prompts.calls.clear();
            add->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(!m_prompts.calls.isEmpty(), kWaitMs);
            QVERIFY2(m_prompts.calls.first().text.startsWith(
                         QStringLiteral("GNOME のショートカットに登録しました")),
                     qPrintable(m_prompts.calls.first().text));
            QVERIFY(m_hand->tap(kKeyEsc));
            QTRY_VERIFY_WITH_TIMEOUT(!m_program->picker()->window()->isVisible(), kWaitMs);
        }
        focus(f);
        if (QTest::currentTestFailed()) return;
        QVERIFY(m_hand->run({{"key 29 1", 20},
                             {"key 56 1", 20},
                             {"key 37 1", 30},
                             {"key 37 0", 20},
                             {"key 56 0", 20},
                             {"key 29 0", 20}}));
        pickTheFirstFace(f, 1);
    }

    void theShortcutIsFiledUnderOurAppId() {
        if (desktops::current() != desktops::Desktop::Kde)
            QSKIP("only KDE lists the shortcuts it keeps for each program");
        if (!portalHasRegistry())
            QSKIP("a portal without the host registry files shortcuts under the session's token");
        // As System Settings lists it: under the program's name, not "token_picoran".
        QDBusInterface accel(QStringLiteral("org.kde.kglobalaccel"),
                             QStringLiteral("/kglobalaccel"),
                             QStringLiteral("org.kde.KGlobalAccel"));
        const QDBusReply<QDBusObjectPath> component =
            accel.call(QStringLiteral("getComponent"), kAppId);
        QVERIFY2(component.isValid(), qPrintable(component.error().message()));
        QDBusInterface ours(QStringLiteral("org.kde.kglobalaccel"), component.value().path(),
                            QStringLiteral("org.kde.kglobalaccel.Component"));
        const QDBusReply<QStringList> names = ours.call(QStringLiteral("shortcutNames"));
        QVERIFY2(names.isValid(), qPrintable(names.error().message()));
        QVERIFY2(names.value().contains(QStringLiteral("pick")),
                 qPrintable(names.value().join(',')));
    }

    void aDropArrivesOnce_data() { fields(); }
    void aDropArrivesOnce() {
        QFETCH(int, field);
        Field& f = m_fields[field];
        const qsizetype before = received(field).size();
        m_told.clear();
        QVERIFY(dragFace(*f.click));
        QTRY_COMPARE_WITH_TIMEOUT(received(field).size(), before + 1, kWaitMs);
        settle(desktop::Gesture::Dropped);
        QCOMPARE(received(field).mid(before), QStringList{m_face});
        QCOMPARE(m_program->palette().windowTitle(), m_face);  // taken: nothing armed
    }

  private:
    static bool portalHasRegistry() {
        QDBusInterface portal(QStringLiteral("org.freedesktop.portal.Desktop"),
                              QStringLiteral("/org/freedesktop/portal/desktop"),
                              QStringLiteral("org.freedesktop.DBus.Introspectable"));
        const QDBusReply<QString> xml = portal.call(QStringLiteral("Introspect"));
        return xml.value().contains(QLatin1String("org.freedesktop.host.portal.Registry"));
    }

    static void fields() {
        QTest::addColumn<int>("field");
        QTest::newRow("Qt field") << 0;
        QTest::newRow("GTK 3 entry") << 1;
    }

    QStringList received(int field) {
        return m_fields[field].process->received().mid(m_seen[field]);
    }

    /**
     * Drags the palette's face there. The button is let go only once the drag runs: a release
     * that reaches the desktop before the drag would leave it hanging.
     */
    bool dragFace(QPoint to) {
        return desktops::dragFrom(*m_hand, m_button, kPalettePlace, to, [this] {
            return m_program->palette().findChild<QDrag*>() != nullptr;
        });
    }

    /** Drags the palette's first face onto the empty desktop, then clicks into the field. */
    void armedPaste(Field& f, bool counted) {
        windows::RemotePalette& palette = m_program->palette();
        m_told.clear();
        QVERIFY(dragFace(kEmptyPlace));
        // The title bar may show a short form of it: the tooltip holds the whole sentence.
        QTRY_COMPARE_WITH_TIMEOUT(palette.toolTip(),
                                  windows::noticeToolTip(windows::PasteNotice::Armed, m_face),
                                  kWaitMs);
        // The click counts once the focus leaves us, so the press must have given it to the
        // palette. A loaded GNOME at times leaves it where it was: given as its window list
        // would (a click on the palette would take the paste back).
        if (!QTest::qWaitFor(
                [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; },
                1500)) {  // well within the arming's 5 s
            qWarning("the press on the palette left the focus elsewhere");
            QVERIFY(desktops::activate(&palette));
            QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::applicationState(), Qt::ApplicationActive,
                                      kWaitMs);
        }
        QVERIFY(m_hand->click(*f.click));
        if (!counted) return;
        const int field = &f == &m_fields[0] ? 0 : 1;
        const qsizetype before = received(field).size();
        QTRY_VERIFY_WITH_TIMEOUT(received(field).size() > before, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(palette.windowTitle(), m_face, kWaitMs);
    }

    /**
     * Once the last delivery answered and nothing more arrived, a letter typed into the field
     * arrives as typed: no key was left down.
     */
    void typeAfterwards(Field& f, int field, desktop::Gesture last) {
        settle(last);
        if (QTest::currentTestFailed()) return;
        const qsizetype before = received(field).size();
        focus(f);
        if (QTest::currentTestFailed()) return;
        QVERIFY(m_hand->tap(kKeyA));
        QTRY_COMPARE_WITH_TIMEOUT(received(field).size(), before + 1, kWaitMs);
        QCOMPARE(received(field).last(), QStringLiteral("a"));
    }

    /** Waits for the answer of the delivery of that gesture, once, and then for anything it
        would still bring. */
    void settle(desktop::Gesture gesture) {
        QTRY_VERIFY_WITH_TIMEOUT(m_told.contains(gesture), kWaitMs);
        QTest::qWait(kLateArrivalMs);
        QCOMPARE(m_told.count(gesture), 1);
    }

    void focus(Field& f) {
        QVERIFY(m_hand->click(*f.click));
        QVERIFY2(desktops::waitFor(
                     [&](const desktops::Window& w) { return w.title == f.title && w.focused; }),
                 qPrintable(f.title + QStringLiteral(" never had the focus")));
    }

    /** The picker is open over the field: "1" picks the first face into the field. */
    void pickTheFirstFace(Field& f, int field) {
        QTRY_VERIFY_WITH_TIMEOUT(m_program->picker() && m_program->picker()->window(), kWaitMs);
        QVERIFY(desktops::waitFor(
            [](const desktops::Window& w) { return w.title == kPickerTitle && w.focused; }));
        // Keys go to the picker once it has heard of the keyboard's focus.
        QTRY_VERIFY_WITH_TIMEOUT(m_program->picker()->window()->isActiveWindow(), kWaitMs);
        const qsizetype before = received(field).size();
        m_told.clear();
        QVERIFY(m_hand->tap(kKeyOne));
        QTRY_COMPARE_WITH_TIMEOUT(received(field).size(), before + 1, kWaitMs);
        QCOMPARE(received(field).last(), kao::concat(kFace));  // a pick goes without spaces
        typeAfterwards(f, field, desktop::Gesture::TypingTarget);
    }

    fixture::FreshStoreFolder m_store;
    fixture::ScriptedPrompts m_prompts;
    std::unique_ptr<WaylandProbe> m_hand;
    std::array<Field, 2> m_fields;
    std::array<qsizetype, 2> m_seen{0, 0};
    std::unique_ptr<app::Program> m_program;
    QPushButton* m_button = nullptr;
    QString m_face;
    // The gestures whose deliveries answered since the gesture under way began.
    QList<desktop::Gesture> m_told;
    bool m_portalShortcut = false;
};

int main(int argc, char** argv) {
    // GNOME's keybinding runs the executable the program runs in, which here is this test:
    // hand the request on to the program's own, as the installed program would take it.
    if (argc == 2 && qstrcmp(argv[1], "--pick") == 0) {
        execl(PICORAN_EXE, PICORAN_EXE, "--pick", static_cast<char*>(nullptr));
        return 127;
    }
    QApplication app(argc, argv);
    // The name the program's own main gives: the portal files its shortcut under it.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.picoran.Picoran"));
    TestDesktopFaces test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopfaces.moc"

// SPDX-License-Identifier: MIT
#include <QAction>
#include <QListView>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "desktop/shortcut/gnomekeybinding.h"
#include "kao/defaults.h"
#include "kao/faceeditor.h"
#include "kao/facehistory.h"
#include "kao/kaoslots.h"
#include "windows/kit/fonts.h"
#include "windows/picker/picker.h"
#include "windows/picker/pickermodel.h"
#include "windows/picker/pickerwindow.h"
#include "windows/windowfixture.h"

using namespace Qt::StringLiterals;

using windows::PickerEntry;
using windows::PickerModel;
using Source = PickerEntry::Source;

namespace {

std::array<kao::Kao, kao::kSlots> slotsWith(std::initializer_list<std::pair<int, kao::Kao>> set) {
    std::array<kao::Kao, kao::kSlots> faces;
    for (const auto& [k, face] : set) faces[size_t(k)] = face;
    return faces;
}

const kao::Kao kSmile{"", "(", "^", "o", "^", "", ")", ""};
const kao::Kao kCry{"", "(", ";", "_", ";", "", ")", ""};

QStringList column(const PickerModel& model, int role) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.data(model.index(row), role).toString();
    return texts;
}

// A desktop that names a window to type in and records what is pasted there.
class TypingDesktop final : public desktop::Desktop {
  public:
    void copyText(const QString& text) override { copies << text; }
    void beep() override { ++beeps; }
    void setTopmost(QWindow*, bool) override {}
    desktop::TypingTarget typingTarget() override { return target; }
    void pasteIntoTypingTarget(const desktop::TypingTarget& into, const QString&,
                               std::function<void(bool)> done) override {
        pastedInto << into.window;
        done(true);
    }
    desktop::TypingTarget target{42, true};
    QStringList copies;
    QList<unsigned long long> pastedInto;
    int beeps = 0;
};

// GNOME's settings in a keyfile of a fresh folder, never the user's dconf.
class GnomeSettings {
  public:
    GnomeSettings() {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
        qputenv("GSETTINGS_BACKEND", "keyfile");
    }
    static void set(const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("gsettings"), QStringList{"set"} + arguments);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
    }
    static QString get(const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("gsettings"), QStringList{"get"} + arguments);
        if (!process.waitForFinished(10000)) return QStringLiteral("<no answer>");
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

  private:
    QTemporaryDir m_dir;
};

// The picker offering GNOME's command, on Ctrl+Alt+J, its boxes answered by a script.
struct GnomeCommandPicker {
    fixture::ScriptedPrompts prompts;
    kao::FaceEditor editor;
    kao::KaoSlots faceSlots{editor};
    kao::FaceHistory history;
    TypingDesktop desktop;
    windows::Picker picker{editor, faceSlots, history, desktop};

    GnomeCommandPicker() {
        windows::setPrompts(&prompts);
        picker.setShortcut(*desktop::parseShortcut(QStringLiteral("Ctrl+Alt+J")));
        picker.setKeybindingOffer([](QObject*, auto done) { done(true); });
        picker.open();
    }
    ~GnomeCommandPicker() { windows::setPrompts(nullptr); }
    QAction* command() const {
        return picker.window()->findChild<QAction*>(QStringLiteral("pickerGnomeShortcut"));
    }
};

}  // namespace

class TestPicker final : public QObject {
    Q_OBJECT
  private slots:
    void theSlotsThenTheHistory() {
        PickerModel model;
        model.setCandidates(PickerModel::candidatesFrom(
            slotsWith({{0, kSmile}, {5, kCry}}), {" (;_;) ", " typed ", " (^o^)", " (^o^) "}));
        // Empty slots leave no gap; a face a slot shows is not listed twice, however it was
        // spaced when sent (the palette sends it composed, the picker as listed).
        QCOMPARE(column(model, Qt::DisplayRole), (QStringList{"(^o^)", "(;_;)", "typed"}));
        QCOMPARE(column(model, PickerModel::KeyLabelRole), (QStringList{"1", "2", "3"}));
        QCOMPARE(model.entry(1).source, Source::Slot);
        QCOMPARE(model.entry(1).slot, 5);
        QCOMPARE(model.entry(2).source, Source::History);
        QCOMPARE(model.entry(2).face, " typed ");
    }

    void facesAFaceFileCannotHoldAreMarked() {
        PickerModel model;
        model.setCandidates({{u"(^o^)"_s, Source::History, -1, {}},
                             {u"ʕ•ᴥ•ʔ"_s, Source::History, -1, {}},
                             {u" (ﾟДﾟ) "_s, Source::History, -1, {}}});
        QCOMPARE(column(model, PickerModel::FaceFileLosesRole),
                 (QStringList{"false", "true", "false"}));
        const QString tip = model.data(model.index(1), Qt::ToolTipRole).toString();
        QVERIFY(tip.startsWith(u"ʕ•ᴥ•ʔ\n"_s));
        QVERIFY(tip.contains(PickerModel::faceFileWarning()));
        QCOMPARE(model.data(model.index(0), Qt::ToolTipRole).toString(), u"(^o^)"_s);
    }

    void theKeysNameTheFirstTenRowsShown() {
        QStringList history;
        for (int i = 0; i < 14; ++i) history << QStringLiteral("f%1").arg(i);
        PickerModel model;
        model.setCandidates(PickerModel::candidatesFrom({}, history));
        const QStringList labels = column(model, PickerModel::KeyLabelRole);
        QCOMPARE(labels.mid(0, 11),
                 (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", ""}));
        QCOMPARE(model.rowOfKey("0"), 9);
        QCOMPARE(model.rowOfKey("1"), 0);
    }

    void placeAtPointer_data() {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("place");
        const QRect screen(0, 0, 1000, 800);
        QTest::newRow("room below and right") << QPoint(100, 100) << screen << QPoint(100, 100);
        QTest::newRow("at the right edge") << QPoint(950, 100) << screen << QPoint(800, 100);
        QTest::newRow("at the bottom right corner")
            << QPoint(999, 799) << screen << QPoint(800, 500);
        QTest::newRow("a second screen to the right")
            << QPoint(1990, 10) << QRect(1000, 0, 1000, 800) << QPoint(1800, 10);
        QTest::newRow("a screen smaller than the window")
            << QPoint(50, 50) << QRect(0, 0, 150, 200) << QPoint(0, 0);
    }
    void placeAtPointer() {
        QFETCH(QPoint, pointer);
        QFETCH(QRect, screen);
        QFETCH(QPoint, place);
        QCOMPARE(windows::placeAtPointer(pointer, QSize(200, 300), screen), place);
    }

    // Cut where Qt's own eliding cuts: between whole characters, never taking a mark, a
    // sound mark or half a surrogate pair from its base.
    void aFaceTooWideIsCutAsQtCutsIt_data() {
        QTest::addColumn<QString>("face");
        QTest::newRow("plain") << u"(´･ω･`)ﾉｼ"_s;
        QTest::newRow("half-width sound marks") << u"(ﾟ∀ﾟ)ﾟﾞ"_s;
        QTest::newRow("combining marks") << u"(๑˃̵ᴗ˂̵)و"_s;
        QTest::newRow("a character beyond 16 bits") << u"(=^‥^=)🐾🐾"_s;
    }
    void aFaceTooWideIsCutAsQtCutsIt() {
        QFETCH(QString, face);
        const QFont font = windows::pGothicFont(12);
        const QFontMetrics metrics(font);
        const int full = metrics.horizontalAdvance(face);
        for (int width = 0; width <= full + 4; ++width)
            QCOMPARE(windows::elideFace(font, face, width),
                     metrics.elidedText(face, Qt::ElideRight, width));
    }

    void theKeysOfTheWindow_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("picked");  // -1: none
        QTest::addColumn<bool>("dismissed");
        using L = QList<int>;
        QTest::newRow("3 picks the third") << L{Qt::Key_3} << 0 << 2 << false;
        QTest::newRow("0 is the tenth: not there") << L{Qt::Key_0} << 0 << -1 << false;
        QTest::newRow("Enter picks the first") << L{Qt::Key_Return} << 0 << 0 << false;
        QTest::newRow("down, down, Enter")
            << L{Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter} << 0 << 2 << false;
        QTest::newRow("right, left, right, Enter")
            << L{Qt::Key_Right, Qt::Key_Left, Qt::Key_Right, Qt::Key_Return} << 0 << 1 << false;
        QTest::newRow("up stays on the first") << L{Qt::Key_Up, Qt::Key_Return} << 0 << 0 << false;
        QTest::newRow("Ctrl+2 is another chord")
            << L{Qt::Key_2} << int(Qt::ControlModifier) << -1 << false;
        QTest::newRow("Esc closes") << L{Qt::Key_Escape} << 0 << -1 << true;
    }
    void theKeysOfTheWindow() {
        QFETCH(QList<int>, keys);
        QFETCH(int, modifiers);
        QFETCH(int, picked);
        QFETCH(bool, dismissed);
        PickerModel model;
        model.setCandidates(PickerModel::candidatesFrom({}, {"a", "b", "c"}));
        windows::PickerWindow window(model);
        QSignalSpy picks(&window, &windows::PickerWindow::picked);
        QSignalSpy closes(&window, &windows::PickerWindow::dismissed);
        window.popUp(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("顔文字を選ぶ"));
        for (int key : keys)
            QTest::keyClick(window.list(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(picks.size(), picked < 0 ? 0 : 1);
        if (picked >= 0) QCOMPARE(picks.at(0).at(0).toInt(), picked);
        QCOMPARE(closes.size(), dismissed ? 1 : 0);
        QCOMPARE(window.isVisible(), !dismissed);
    }

    void aClickPicks() {
        PickerModel model;
        model.setCandidates(PickerModel::candidatesFrom({}, {"a", "b", "c"}));
        windows::PickerWindow window(model);
        QSignalSpy picks(&window, &windows::PickerWindow::picked);
        window.popUp(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QListView* list = window.list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(model.index(1)).center());
        QCOMPARE(picks.size(), 1);
        QCOMPARE(picks.at(0).at(0).toInt(), 1);
    }

    void aPickCopiesAsAFaceButtonAndPastesWhereTheUserTyped() {
        kao::FaceEditor editor;
        kao::KaoSlots faceSlots(editor);
        kao::FaceHistory history;
        connect(&editor, &kao::FaceEditor::faceCopied, &history, &kao::FaceHistory::add);
        TypingDesktop desktop;
        connect(&editor, &kao::FaceEditor::clipboardRequested, &editor,
                [&desktop](const QString& text) { desktop.copyText(text); });
        faceSlots.setSlot(0, kSmile);
        history.add(" typed ");
        windows::Picker picker(editor, faceSlots, history, desktop);
        QVERIFY(!picker.window());  // made on first use only
        QSignalSpy delivered(&picker, &windows::Picker::pickDelivered);

        picker.open();
        QVERIFY(picker.window()->isVisible());
        desktop.target = {7, true};  // noted at the opening, not at the pick
        QTest::keyClick(picker.window()->list(), Qt::Key_1);
        QVERIFY(!picker.window()->isVisible());
        QCOMPARE(editor.currentKao(), kSmile);
        QVERIFY(editor.undoEnabled());
        // The face as listed, without the spaces of a composition.
        QCOMPARE(desktop.copies, QStringList{"(^o^)"});
        QCOMPARE(history.faces().first(), "(^o^)");
        QTRY_COMPARE(delivered.size(), 1);
        QCOMPARE(delivered.at(0).at(0).toBool(), true);
        QCOMPARE(desktop.pastedInto, QList<unsigned long long>{42});

        // A face of the history sent with spaces (from the palette) goes out in the same form.
        picker.open();
        QCOMPARE(picker.model().entry(1).face, " typed ");
        QTest::keyClick(picker.window()->list(), Qt::Key_2);
        QCOMPARE(desktop.copies.last(), "typed");
        QCOMPARE(history.faces().first(), "typed");
        QTRY_COMPARE(delivered.size(), 2);
        QCOMPARE(desktop.pastedInto.last(), 7u);
    }

    void theLoginOptionWritesAndRemovesTheAutostartEntry() {
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QGuiApplication::setDesktopFileName(QStringLiteral("io.github.picoran.Picoran"));
        kao::FaceEditor editor;
        kao::KaoSlots faceSlots(editor);
        kao::FaceHistory history;
        TypingDesktop desktop;
        windows::Picker picker(editor, faceSlots, history, desktop);
        picker.open();
        auto* atLogin = picker.window()->findChild<QAction*>(QStringLiteral("pickerAtLogin"));
        QVERIFY(atLogin);
        QCOMPARE(atLogin->text(), QStringLiteral("ログイン時に起動"));
        const QString entry = config.filePath("autostart/io.github.picoran.Picoran.desktop");
        atLogin->trigger();
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.startsWith("[Desktop Entry]\nType=Application\n"));
        QVERIFY(text.contains("\nExec=" + QCoreApplication::applicationFilePath() + "\n"));
        QVERIFY(desktop::Autostart("io.github.picoran.Picoran", "x").isOn());
        atLogin->trigger();
        QVERIFY(!QFileInfo::exists(entry));
    }

    void execQuoted_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "/usr/bin/picoran"
                               << "/usr/bin/picoran";
        QTest::newRow("a space") << "/opt/my apps/picoran"
                                 << "\"/opt/my apps/picoran\"";
        QTest::newRow("a dollar and a quote") << "/a$b\"c"
                                              << "\"/a\\\\$b\\\\\"c\"";
    }
    void execQuoted() {
        QFETCH(QString, path);
        QFETCH(QString, quoted);
        QCOMPARE(desktop::execQuoted(path), quoted);
    }

    void theGnomeCommandIsOfferedWhereItIsNeeded_data() {
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("schemas");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("caption");
        QTest::newRow("GNOME before 48")
            << true << true << true << QStringLiteral("GNOME のショートカットに登録...");
        QTest::newRow("no GNOME settings to write")
            << true << false << false
            << QStringLiteral("GNOME のショートカットに登録（GNOME のキーボード設定がありません）");
        QTest::newRow("a desktop with a shortcut of its own")
            << false << true << false << QString();
    }
    void theGnomeCommandIsOfferedWhereItIsNeeded() {
        QFETCH(bool, offered);
        QFETCH(bool, schemas);
        QFETCH(bool, enabled);
        QFETCH(QString, caption);
        GnomeSettings settings;
        QTemporaryDir empty;
        const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
        if (!schemas) qputenv("XDG_DATA_DIRS", QFile::encodeName(empty.path()));
        kao::FaceEditor editor;
        kao::KaoSlots faceSlots(editor);
        kao::FaceHistory history;
        TypingDesktop desktop;
        windows::Picker picker(editor, faceSlots, history, desktop);
        int asked = 0;
        picker.setKeybindingOffer([&asked, offered](QObject* context, auto done) {
            ++asked;
            QTimer::singleShot(0, context, [done, offered] { done(offered); });
        });
        picker.open();
        auto* command = picker.window()->findChild<QAction*>(QStringLiteral("pickerGnomeShortcut"));
        QVERIFY(command);
        QCOMPARE(asked, 1);
        if (offered) {
            QTRY_VERIFY(command->isVisible());
            QCOMPARE(command->isEnabled(), enabled);
            QCOMPARE(command->text(), caption);
        } else {
            QTest::qWait(50);
            QVERIFY(!command->isVisible());
        }
        picker.window()->hide();
        picker.open();
        QCOMPARE(asked, 1);  // once a run
        qputenv("XDG_DATA_DIRS", dataDirs);
    }

    void theGnomeCommandWritesTheKeybindingAndSaysWhat() {
        GnomeSettings settings;
        GnomeCommandPicker f;
        fixture::ScriptedPrompts& prompts = f.prompts;
        QAction* command = f.command();
        QTRY_VERIFY(command->isVisible());
        for (const bool again : {false, true}) {
            command->trigger();
            QVERIFY(!command->isEnabled());  // not twice at once
            QTRY_COMPARE(prompts.calls.size(), again ? 2 : 1);
            const QString told = prompts.calls.last().text;
            QVERIFY2(
                told.startsWith(again ? QStringLiteral("GNOME のショートカットに登録し直しました。")
                                      : QStringLiteral("GNOME のショートカットに登録しました。")),
                qPrintable(told));
            QVERIFY(told.contains(QStringLiteral("キー: Ctrl+Alt+J\n")));
            // The test program is not picoran on PATH: named by its own path.
            QVERIFY(told.contains(
                QStringLiteral("コマンド: ") +
                QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath() +
                QStringLiteral(" --pick\n")));
            QVERIFY(told.contains(QLatin1String(desktop::kPickerKeybindingPath)));
            QCOMPARE(prompts.calls.last().title, kao::appTitle());
            // Done, nothing wrong: the information icon, not the warning's.
            QCOMPARE(prompts.calls.last().style, windows::Prompts::kOkInformation);
            QVERIFY(command->isEnabled());
        }
        QCOMPARE(
            GnomeSettings::get({QLatin1String(desktop::kMediaKeysSchema), "custom-keybindings"}),
            "['" + QLatin1String(desktop::kPickerKeybindingPath) + "']");
        const QString ours = QLatin1String(desktop::kCustomKeybindingSchema) + QLatin1Char(':') +
                             QLatin1String(desktop::kPickerKeybindingPath);
        QCOMPARE(GnomeSettings::get({ours, "binding"}), QStringLiteral("'<Control><Alt>j'"));
        QCOMPARE(GnomeSettings::get({ours, "name"}), QStringLiteral("'顔文字を選ぶ'"));
    }

    void theGnomeCommandSaysWhichBindingHasTheKeys_data() {
        QTest::addColumn<int>("choice");
        QTest::newRow("registered without keys") << 0;
        QTest::newRow("cancelled") << 1;
    }
    void theGnomeCommandSaysWhichBindingHasTheKeys() {
        QFETCH(int, choice);
        GnomeSettings settings;
        const QString mediaKeys = QLatin1String(desktop::kMediaKeysSchema);
        const QString schema = QLatin1String(desktop::kCustomKeybindingSchema) + QLatin1Char(':');
        const QString theirs = QStringLiteral(
            "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/");
        GnomeSettings::set({schema + theirs, "name", "'Notes'"});
        GnomeSettings::set({schema + theirs, "command", "'gedit notes.txt'"});
        GnomeSettings::set({schema + theirs, "binding", "'<Primary><Alt>j'"});
        GnomeSettings::set({mediaKeys, "custom-keybindings", "['" + theirs + "']"});
        GnomeCommandPicker f;
        fixture::ScriptedPrompts& prompts = f.prompts;
        prompts.picks.choices = {choice};
        QAction* command = f.command();
        QTRY_VERIFY(command->isVisible());
        command->trigger();
        QTRY_VERIFY(command->isEnabled());
        QCOMPARE(prompts.calls.first().style, fixture::ScriptedPrompts::kChoice);
        const QString asked = prompts.calls.first().text;
        QVERIFY2(asked.startsWith(
                     u"Ctrl+Alt+J は、GNOME のショートカット「Notes」がすでに使っています。"_s),
                 qPrintable(asked));
        QVERIFY(asked.contains(u"gedit notes.txt"_s));
        const QString ours = schema + QLatin1String(desktop::kPickerKeybindingPath);
        // Theirs is never touched; ours is there without keys, or not at all.
        QCOMPARE(GnomeSettings::get({schema + theirs, "binding"}), "'<Primary><Alt>j'");
        if (choice == 0) {
            QCOMPARE(prompts.calls.size(), 2);
            QCOMPARE(prompts.calls.last().style, windows::Prompts::kOkInformation);
            QVERIFY(prompts.calls.last().text.contains(u"キー: なし"_s));
            QCOMPARE(GnomeSettings::get({mediaKeys, "custom-keybindings"}),
                     "['" + theirs + "', '" + QLatin1String(desktop::kPickerKeybindingPath) + "']");
            QCOMPARE(GnomeSettings::get({ours, "binding"}), "''");
        } else {
            QCOMPARE(prompts.calls.size(), 1);
            QCOMPARE(GnomeSettings::get({mediaKeys, "custom-keybindings"}), "['" + theirs + "']");
            QCOMPARE(GnomeSettings::get({ours, "name"}), "''");
        }
    }

    void aBoxWaitingForAnAnswerIsRaisedInsteadOfThePicker() {
        kao::FaceEditor editor;
        kao::KaoSlots faceSlots(editor);
        kao::FaceHistory history;
        TypingDesktop desktop;
        faceSlots.setSlot(0, kSmile);
        windows::Picker picker(editor, faceSlots, history, desktop);
        QSignalSpy refused(&picker, &windows::Picker::refused);
        QSignalSpy opened(&picker, &windows::Picker::opened);
        // A box of the program's, as an import asks before it goes on.
        QMessageBox box(QMessageBox::Question, kao::appTitle(), u"取り込みますか？"_s,
                        QMessageBox::Ok | QMessageBox::Cancel);
        bool pickerShown = true;
        bool boxStayed = false;
        QString said;
        QTimer::singleShot(0, &box, [&] {
            QVERIFY(QTest::qWaitForWindowActive(&box));
            picker.open();
            pickerShown = picker.window() && picker.window()->isVisible();
            said = QToolTip::isVisible() ? QToolTip::text() : QString();
            QTest::qWait(50);
            boxStayed = box.isVisible();
            box.done(42);
        });
        QCOMPARE(box.exec(), 42);  // not answered by the shortcut
        QVERIFY(boxStayed);
        QVERIFY(!pickerShown);
        QCOMPARE(refused.size(), 1);
        QCOMPARE(opened.size(), 0);
        QCOMPARE(said, windows::Picker::busyText());
        // Answered, the box is gone: the picker opens as ever.
        picker.open();
        QVERIFY(picker.window()->isVisible());
        QCOMPARE(opened.size(), 1);
    }

    void nowhereToTypeLeavesTheFaceOnTheClipboard() {
        kao::FaceEditor editor;
        kao::KaoSlots faceSlots(editor);
        kao::FaceHistory history;
        TypingDesktop desktop;
        desktop.target = {};
        faceSlots.setSlot(3, kCry);
        windows::Picker picker(editor, faceSlots, history, desktop);
        QSignalSpy delivered(&picker, &windows::Picker::pickDelivered);
        picker.open();
        QTest::keyClick(picker.window()->list(), Qt::Key_Return);
        QCOMPARE(delivered.size(), 1);
        QCOMPARE(delivered.at(0).at(0).toBool(), false);
        QVERIFY(desktop.pastedInto.isEmpty());
        QCOMPARE(editor.gousei(), "(;_;)");
    }
};

QTEST_MAIN(TestPicker)
#include "tst_picker.moc"

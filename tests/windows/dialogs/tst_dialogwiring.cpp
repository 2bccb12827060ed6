// SPDX-License-Identifier: MIT
// The dialogs as the main window and the palette open them: menus, Enter in a part box,
// the bulk load reaching both windows' buttons, the palette's command closing the editor.
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>

#include "store/files/facefile.h"
#include "windows/dialogs/aboutwindow.h"
#include "windows/dialogs/filedialog.h"
#include "windows/dialogs/help.h"
#include "windows/dialogs/partseditor.h"
#include "windows/dialogs/urlcatcher.h"
#include "windows/quietgrabs.h"
#include "windows/windowfixture.h"

using store::Area;
namespace keys = store::keys;

// Opens the dialogs the way a user does, through the menu actions, buttons and keys of the main
// window and the palette, then checks what both windows and the shared editor hold. init() builds
// new windows for each test and points the file dialog at m_files; cleanup() destroys them again.
// The folder and the URL catcher live for the whole run, so whatever a test leaves in them is seen
// by the next one unless init() clears it.
class TestDialogWiring final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fileCommandsFromBothWindows_data();
    void fileCommandsFromBothWindows();
    void bulkLoadReachesBothWindows();
    void partsEditorDisablesPartBoxes();
    void enterOpensTheEditorOnItsColumn();
    void paletteHidingMainClosesEditor();
    void helpAndAboutFromBothWindows();

  private:
    QAction* action(const QString& window, const QString& name) const;

    std::unique_ptr<fixture::Windows> m_w;
    QTemporaryDir m_files;
    testing::UrlCatcher m_catcher;
};

void TestDialogWiring::initTestCase() {
    QVERIFY(m_files.isValid());
}

void TestDialogWiring::init() {
    m_w = std::make_unique<fixture::Windows>();
    // Written before a dialog exists, because the file dialog takes its starting folder from this
    // key when it is opened.
    m_w->store->write(Area::Picoran, keys::kFormFile, keys::kPath, m_files.path());
    m_w->main->show();
    // The help test compares the whole list, so URLs left from an earlier test would break it.
    m_catcher.urls.clear();
}

void TestDialogWiring::cleanup() {
    m_w.reset();
    // Closed dialogs are deleted later, not at once; without this they would still be pending when
    // the next test builds its windows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Anything but "main" means the palette.
QAction* TestDialogWiring::action(const QString& window, const QString& name) const {
    return window == "main" ? m_w->mainAction(name) : m_w->paletteAction(name);
}

void TestDialogWiring::fileCommandsFromBothWindows_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("saveShown");
    // Two windows times four items give eight rows, named like "main mnuNew".
    for (const char* window : {"main", "palette"}) {
        for (auto [item, save] : {std::pair{"mnuNew", true}, std::pair{"mnuOpen", false},
                                  std::pair{"mnuSave", true}, std::pair{"mnuPartSave", true}})
            QTest::addRow("%s %s", window, item) << window << item << save;
    }
}

void TestDialogWiring::fileCommandsFromBothWindows() {
    QFETCH(QString, window);
    QFETCH(QString, item);
    QAction* a = action(window, item);
    QVERIFY(a);
    a->trigger();
    windows::FileDialog* dialog = m_w->dialogs->fileDialog();
    QVERIFY(dialog && dialog->isVisible());
    QTEST(dialog->findChild<QPushButton*>("cmdSave")->isVisible(), "saveShown");
    // One dialog, whichever window asks again.
    action(window == "main" ? "palette" : "main", item)->trigger();
    // Comparing pointers shows that the second command reused the open dialog and did not build
    // another.
    QCOMPARE(m_w->dialogs->fileDialog(), dialog);
}

void TestDialogWiring::bulkLoadReachesBothWindows() {
    store::FaceFileData data;
    for (int k = 0; k < kao::kSlots; ++k)
        data.faces[k] = {"", "(", QString::number(k), "_", QString::number(k), "", ")", ""};
    // Face 9 gets a very long last part, so that the palette has to widen its buttons after the
    // load.
    data.faces[9][7] = QStringLiteral(".｡o○ ZZZ .｡o○ ZZZ");
    data.version = kao::appTitle();
    QVERIFY(store::writeFaceFile(m_files.filePath("wide.pcr"), data));
    // The width before the load is the baseline for the comparison at the end.
    m_w->palette->measureButtons();
    const int narrow = m_w->palette->btnWidth();

    m_w->mainAction("mnuOpen")->trigger();
    windows::FileDialog* dialog = m_w->dialogs->fileDialog();
    auto* list = dialog->findChild<QListWidget*>("filPcr");
    // Row 0 is wide.pcr: no other test here puts a file into m_files. Selecting the row is enough
    // to fill the preview.
    list->setCurrentRow(0);
    QCOMPARE(dialog->findChild<QLabel*>("lblKao(9)")->text(), kao::concat(data.faces[9]));
    // Queued first, since the question is asked and answered inside the click.
    m_w->prompts.answers = {windows::Prompts::Ok};
    QTest::mouseClick(dialog->findChild<QPushButton*>("cmdAll"), Qt::LeftButton);

    QCOMPARE(m_w->dialogs->fileDialog(), nullptr);
    for (int k = 0; k < kao::kSlots; ++k) {
        QCOMPARE(m_w->main->faceCaption(k), kao::concat(data.faces[k]));
        QCOMPARE(m_w->palette->caption(k), kao::concat(data.faces[k]));
    }
    QVERIFY2(m_w->palette->btnWidth() > narrow, "the palette was not re-measured");
    // The load leaves the last face in the editor, and part 2 of face 15 is "15".
    QCOMPARE(m_w->mainChild<QComboBox>("cboBuhin(2)")->currentText(), "15");
}

void TestDialogWiring::partsEditorDisablesPartBoxes() {
    m_w->editor.setCurColumn(5);
    QTest::mouseClick(m_w->mainChild<QPushButton>("cmdParts"), Qt::LeftButton);
    windows::PartsEditor* editor = m_w->dialogs->partsEditor();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->findChild<QLabel*>("lblIndi(5)")->backgroundRole(), QPalette::Base);
    for (int c = 0; c < kao::kColumns; ++c)
        QVERIFY(!m_w->mainChild<QComboBox>(QStringLiteral("cboBuhin(%1)").arg(c))->isEnabled());
    // The menu item brings the same window forward.
    m_w->mainAction("mnuPartS")->trigger();
    QCOMPARE(m_w->dialogs->partsEditor(), editor);
    editor->close();
    for (int c = 0; c < kao::kColumns; ++c)
        QVERIFY(m_w->mainChild<QComboBox>(QStringLiteral("cboBuhin(%1)").arg(c))->isEnabled());
}

void TestDialogWiring::enterOpensTheEditorOnItsColumn() {
    // A box in an inactive window gets no focus event, so the column would not follow setFocus().
    m_w->main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_w->main.get()));
    // Different texts in columns 3 and 7 show which column the editor really opened on.
    m_w->editor.setEntries(3, {"mouth"});
    m_w->editor.setEntries(7, {"ornament"});
    QWidget* box = m_w->mainChild("cboBuhin(3)");
    box->setFocus();
    QTRY_COMPARE(m_w->editor.curColumn(), 3);
    // Disabling the focused box moves the focus along the boxes to its right; that must not
    // move the column the editor is about to show.
    QTest::keyClick(box, Qt::Key_Return);
    windows::PartsEditor* editor = m_w->dialogs->partsEditor();
    QVERIFY(editor);
    QCOMPARE(m_w->editor.curColumn(), 3);
    QCOMPARE(editor->findChild<QLineEdit*>("txtData(0)")->text(), "mouth");
}

void TestDialogWiring::paletteHidingMainClosesEditor() {
    m_w->mainAction("mnuPartS")->trigger();
    windows::PartsEditor* editor = m_w->dialogs->partsEditor();
    QVERIFY(editor);
    auto* box = editor->findChild<QLineEdit*>("txtData(4)");
    box->setText("pending");
    // Checked first, so that trigger() flips the item to unchecked and so hides the main window.
    m_w->palette->mnuMain()->setChecked(true);
    m_w->palette->mnuMain()->trigger();
    QCOMPARE(m_w->dialogs->partsEditor(), nullptr);
    // The edit has to be in the shared editor's list after the window that took it is gone.
    QCOMPARE(m_w->editor.list(m_w->editor.curColumn()).at(4), "pending");
    QVERIFY(m_w->mainChild<QComboBox>("cboBuhin(0)")->isEnabled());
}

void TestDialogWiring::helpAndAboutFromBothWindows() {
    const QString page = QCoreApplication::applicationDirPath() + "/picoran.html";
    m_w->mainAction("mnuDoc")->trigger();
    m_w->paletteAction("mnuHelp")->trigger();
    QCOMPARE(m_catcher.urls, QList<QUrl>(2, QUrl::fromLocalFile(page)));
    // Opening the page from either window must not raise a message.
    QVERIFY(m_w->prompts.calls.isEmpty());

    m_w->mainAction("mnuVer")->trigger();
    windows::AboutWindow* about = m_w->dialogs->aboutWindow();
    QVERIFY(about && about->isVisible());
    // Hiding the main window leaves the dialogs alone.
    m_w->main->hide();
    QVERIFY(about->isVisible());
}

FIXTURE_TEST_MAIN(TestDialogWiring)
#include "tst_dialogwiring.moc"

// SPDX-License-Identifier: MIT
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include "picoran/version.h"
#include "store/files/facefile.h"
#include "store/files/faceimport.h"
#include "store/files/filename.h"
#include "store/settings/keys.h"
#include "windows/dialogs/dialogfixture.h"
#include "windows/dialogs/filedialog.h"
#include "windows/dialogs/folderscan.h"

using namespace Qt::StringLiterals;

using store::Area;
using testing::DialogFixture;
using windows::FileCommand;
using windows::FileDialog;
using windows::Prompts;
namespace keys = store::keys;

// Tests the file dialog against real files in a temporary folder: what each command shows, what is
// read, written, deleted and listed, and which questions are asked. A test usually puts files and
// settings in place, calls open() with a command, works the dialog by mouse and keyboard, and then
// compares files, buttons, editor and recorded prompts. The dialog passes faces through a working
// set, fileKao(), that belongs to the dialogs object and not to the window. Prompts are scripted,
// so an answer has to be queued before the click that asks for it. A closed dialog is no longer
// returned by fileDialog() but exists until flushDeletes().
Q_DECLARE_METATYPE(windows::FileCommand)

namespace {

// The one message expected for a name that cannot be read, written or deleted; the tests compare
// it word for word.
const QString kBadName = QStringLiteral("ファイル名を正しく入力してください。");

// Sixteen different faces; face k's eyes name it.
std::array<kao::Kao, kao::kSlots> sampleFaces(const QString& tag = QStringLiteral("e")) {
    // Parts 0, 5 and 7 stay empty, so tag "f" and k = 9 join to "(f9_f9)". Tests give the buttons,
    // the working set and the files different tags, and a face taken from the wrong source then
    // fails the comparison.
    std::array<kao::Kao, kao::kSlots> faces;
    for (int k = 0; k < kao::kSlots; ++k)
        faces[k] = {QString(),
                    QStringLiteral("("),
                    tag + QString::number(k),
                    QStringLiteral("_"),
                    tag + QString::number(k),
                    QString(),
                    QStringLiteral(")"),
                    QString()};
    return faces;
}

// A file that cannot be opened gives the same empty result as an empty file, so callers compare
// contents or test for existence separately.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed check in a helper like this one returns from the helper, not from the test that called
// it; the test is marked as failed but goes on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A face file of the given ASCII items, as the program writes them.
QByteArray quotedLines(const QList<QByteArray>& items) {
    // Items go in as they are, without escaping, so a quote inside one would end it early. A
    // complete face file has 131 items: 16 faces of 8 parts make 128, then author, memo and
    // version.
    QByteArray out;
    for (const QByteArray& item : items) out += '"' + item + "\"\r\n";
    return out;
}

}  // namespace

class TestFileDialog final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openingCommands_data();
    void openingCommands();
    void saveToNewNameWritesFileAndCloses();
    void savedFileBytes();
    void overwriteAsks_data();
    void overwriteAsks();
    void lossySaveAsks_data();
    void lossySaveAsks();
    void failedWriteKeepsDialogOpen();
    void clickedFileThatIsNoFaceFile_data();
    void clickedFileThatIsNoFaceFile();
    void previewOfMissingName_data();
    void previewOfMissingName();
    void headerPreviewShowsAuthorAndMemo();
    void namesThatAreNotUtf8_data();
    void namesThatAreNotUtf8();
    void bulkLoad_data();
    void bulkLoad();
    void bulkLoadNeedsAWholeFile_data();
    void bulkLoadNeedsAWholeFile();
    void takeOneFace();
    void partialSaveIntoExistingFile();
    void deleteFile_data();
    void deleteFile();
    void unreadableFiles_data();
    void unreadableFiles();
    void faceTextIsNeverMarkup();
    void folderDeletedWhileShown_data();
    void folderDeletedWhileShown();
    void navigationAndFileList();
    void listedAgainOnlyWhenItCanHaveChanged_data();
    void listedAgainOnlyWhenItCanHaveChanged();
    void largeFolderFillsWhileTheWindowAnswers();
    void largeFolderRelistedKeepsSelectionAndName_data();
    void largeFolderRelistedKeepsSelectionAndName();
    void navigatingWhileAScanRuns();
    void leavingALargeFolder();
    void closeStoresAndLoadRestores();
    void workingSetOutlivesDialog();

  private:
    FileDialog* open(FileCommand command);
    void clickFile(FileDialog* dialog, const QString& name);
    void setName(FileDialog* dialog, const QString& name);
    void click(FileDialog* dialog, const char* button);
    QMenu* popupOn(FileDialog* dialog, int k);
    void writeSample(const QString& name, const QString& tag = QStringLiteral("f"));
    QStringList makeLargeFolder(const QString& name, int extra = 0);

    // Lives for the whole run, while the fixture below is built anew for each test.
    QTemporaryDir m_xdg;
    std::unique_ptr<DialogFixture> m_f;
};

void TestFileDialog::initTestCase() {
    QVERIFY(m_xdg.isValid());
    // Done once, before the first init() builds a fixture and with it a settings store.
    DialogFixture::initConfigHome(m_xdg);
}

void TestFileDialog::init() {
    m_f = std::make_unique<DialogFixture>();
    QVERIFY(m_f->files.isValid());
    // The dialog reads its folder from this key when opened. Tests that need another folder write
    // the key again before they call open().
    m_f->store->write(Area::Picoran, keys::kFormFile, keys::kPath, m_f->files.path());
}

void TestFileDialog::cleanup() {
    // The fixture goes first and the deferred deletes after it, so that no closed dialog is left
    // over for the next test.
    m_f.reset();
    DialogFixture::flushDeletes();
}

FileDialog* TestFileDialog::open(FileCommand command) {
    // Calling this again while the dialog is up stands for the user giving the command again; the
    // dialog stays the same object, and pointers to it remain good.
    m_f->dialogs->showFile(command);
    return m_f->dialogs->fileDialog();
}

// Clicks the middle of the row as it is drawn. The name must match exactly one row, and that row
// must be scrolled into view, so tests on long lists pick names near the top.
void TestFileDialog::clickFile(FileDialog* dialog, const QString& name) {
    auto* list = dialog->findChild<QListWidget*>("filPcr");
    const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(items.first()).center());
}

// Types the name key by key instead of calling setText(), so the box reacts as it does to a user.
// An empty name just leaves the box cleared.
void TestFileDialog::setName(FileDialog* dialog, const QString& name) {
    auto* box = dialog->findChild<QLineEdit*>("txtFilename");
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, name);
    QCOMPARE(box->text(), name);
}

void TestFileDialog::click(FileDialog* dialog, const char* button) {
    auto* b = dialog->findChild<QPushButton*>(button);
    // Save and bulk load take turns being shown, so a click on the hidden one is a mistake in the
    // test and is stopped here.
    QVERIFY(b && b->isVisible());
    QTest::mouseClick(b, Qt::LeftButton);
}

// Returns null if the right click brought up no menu. The menu stays open on success, and the
// caller hides it after triggering an item.
QMenu* TestFileDialog::popupOn(FileDialog* dialog, int k) {
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("lblKao(%1)").arg(k));
    QTest::mouseClick(label, Qt::RightButton);
    auto* menu = dialog->findChild<QMenu*>("mnuPop");
    return menu && menu->isVisible() ? menu : nullptr;
}

// Author and memo are the same in each sample; the tag alone tells files apart. The name may
// contain a subfolder, which has to exist already.
void TestFileDialog::writeSample(const QString& name, const QString& tag) {
    store::FaceFileData data;
    data.faces = sampleFaces(tag);
    data.author = QStringLiteral("作者");
    data.memo = QStringLiteral("めも");
    data.version = kao::appTitle();
    QVERIFY(store::writeFaceFile(m_f->files.filePath(name), data));
}

// A folder too large to be listed on the spot: face files (hard links to one sample, some
// named in capitals), other files and subfolders. Returns its face files as QDir sorts them.
QStringList TestFileDialog::makeLargeFolder(const QString& name, int extra) {
    QDir root(m_f->files.path());
    root.mkpath(name);
    QDir dir(root.filePath(name));
    writeSample(name + "/F00000.PCR");
    const QByteArray first = QFile::encodeName(dir.filePath("F00000.PCR"));
    // Twice the number of entries that are listed at once, so the listing is still running when
    // open() returns. Tests that need a longer list pass extra.
    const int count = windows::FolderScan::kQuickEntries * 2 + extra;
    for (int i = 1; i < count; ++i) {
        // Numbers divisible by 7 get capitals: 6 gives "f00006.pcr" and 7 gives "F00007.Pcr". The
        // list has to match the extension and sort the names without regard to case.
        const QString file =
            QString::fromLatin1(i % 7 ? "f%1.pcr" : "F%1.Pcr").arg(i, 5, 10, QLatin1Char('0'));
        // A link costs far less than writing a face file, and any of them can still be opened and
        // read. The empty list returned on failure is what callers check before going on.
        if (::link(first.constData(), QFile::encodeName(dir.filePath(file)).constData()) != 0)
            return {};
    }
    // None of these belongs in the file list: a wrong extension, a longer one, and a hidden file.
    for (const char* other : {"notes.txt", "x.pcr.bak", ".hidden.pcr"})
        writeAll(dir.filePath(other), "x");
    // Created out of order and in mixed case, so that the sorting of the folder list is tested as
    // well.
    for (const char* sub : {"zeta", "Alpha", "beta"}) dir.mkdir(sub);
    // QDir matches name filters without regard to case by default, which lets in "F00000.PCR";
    // hidden files are left out because QDir::Hidden is not given.
    return dir.entryList({"*.pcr"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

void TestFileDialog::openingCommands_data() {
    QTest::addColumn<FileCommand>("command");
    QTest::addColumn<bool>("fullPreview");
    QTest::addColumn<bool>("saveShown");
    QTest::addColumn<bool>("popSaveEnabled");
    // An empty memoStart means that the memo must be empty; any other value is just the beginning
    // of it.
    QTest::addColumn<QString>("label0");
    QTest::addColumn<QString>("memoStart");
    // The working set holds "w" faces and the buttons "s" faces before each command.
    QTest::newRow("new keeps the working set, blank labels")
        << FileCommand::New << false << true << true << QString() << "Memo";
    QTest::newRow("open empties labels and memo")
        << FileCommand::Open << true << false << false << QString() << "";
    // Save is the one command here that copies the buttons into the working set, and so label 0
    // shows an "s" face.
    QTest::newRow("save takes the face buttons")
        << FileCommand::Save << false << true << true << "(s0_s0)"
        << "my data  ";
    QTest::newRow("partial save") << FileCommand::PartSave << true << true << true << QString()
                                  << "my data  ";
}

void TestFileDialog::openingCommands() {
    QFETCH(FileCommand, command);
    const auto buttons = sampleFaces("s");
    for (int k = 0; k < kao::kSlots; ++k) m_f->kaoSlots.setSlot(k, buttons[k]);
    m_f->dialogs->fileKao() = sampleFaces("w");

    FileDialog* dialog = open(command);
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->objectName(), "frmFile");
    QCOMPARE(dialog->windowTitle(), kao::appTitle() + "　ファイル");
    QTEST(m_f->dialogs->fullPreview(), "fullPreview");
    QTEST(dialog->findChild<QPushButton*>("cmdSave")->isVisible(), "saveShown");
    // The two buttons exclude each other: bulk load is shown exactly when Save is not. The popup's
    // load and save items follow the same rule below.
    QCOMPARE(dialog->findChild<QPushButton*>("cmdAll")->isVisible(),
             !dialog->findChild<QPushButton*>("cmdSave")->isVisible());
    auto* menu = dialog->findChild<QMenu*>("mnuPop");
    QTEST(menu->findChild<QAction*>("mnuPopSave")->isEnabled(), "popSaveEnabled");
    QCOMPARE(menu->findChild<QAction*>("mnuPopLoad")->isEnabled(),
             !menu->findChild<QAction*>("mnuPopSave")->isEnabled());
    QTEST(dialog->findChild<QLabel*>("lblKao(0)")->text(), "label0");
    QFETCH(QString, memoStart);
    const QString memo = dialog->findChild<QLineEdit*>("txtMemo")->text();
    // Each string starts with the empty string, so startsWith() alone would accept any memo in the
    // row that expects none.
    QVERIFY2(memoStart.isEmpty() ? memo.isEmpty() : memo.startsWith(memoStart), qPrintable(memo));
    const auto& working = m_f->dialogs->fileKao();
    // One face from the middle stands for the set: "(s7_s7)" after Save, "(w7_w7)" after the other
    // commands.
    QCOMPARE(working[7], command == FileCommand::Save ? buttons[7] : sampleFaces("w")[7]);
    QVERIFY(m_f->prompts.calls.isEmpty());
}

void TestFileDialog::saveToNewNameWritesFileAndCloses() {
    // Stored before the dialog opens; it ends up both in the window title and as the author in the
    // file.
    m_f->store->write(Area::Common, keys::kUser, keys::kName, "guest");
    const auto faces = sampleFaces();
    for (int k = 0; k < kao::kSlots; ++k) m_f->kaoSlots.setSlot(k, faces[k]);
    // A QPointer turns null when the dialog is destroyed, which lets the test tell closed from
    // deleted.
    QPointer<FileDialog> dialog = open(FileCommand::Save);
    setName(dialog, "a.pcr");
    QCOMPARE(dialog->currentPath(), m_f->files.path() + "/a.pcr");
    click(dialog, "cmdSave");

    QVERIFY(m_f->prompts.calls.isEmpty());
    // The dialog has closed during the click but is not deleted yet, so its title can still be
    // read. Nothing may touch it after flushDeletes().
    QCOMPARE(dialog->windowTitle(), "a.pcr   by guest");
    QVERIFY(!dialog->isVisible());
    QCOMPARE(m_f->dialogs->fileDialog(), nullptr);
    DialogFixture::flushDeletes();
    QVERIFY(dialog.isNull());

    const QByteArray bytes = readAll(m_f->files.filePath("a.pcr"));
    // One line for each item: 16 × 8 parts and the three header items make 131. The last line is
    // ended too.
    QCOMPARE(bytes.count("\r\n"), 131);
    QVERIFY(bytes.endsWith("\r\n"));
    store::FaceFileData back;
    QVERIFY(store::readFaceFile(m_f->files.filePath("a.pcr"), &back));
    QCOMPARE(back.faces, faces);
    QCOMPARE(back.author, "guest");
    QVERIFY(back.memo.startsWith("my data  "));
    QCOMPARE(back.version, kao::appTitle());
}

void TestFileDialog::savedFileBytes() {
    // One face with a quote, a half-width katakana and a full-width sign; the rest empty.
    m_f->kaoSlots.setSlot(0, {"\"", "(", "ﾟ", "∀", "ﾟ", "", ")", "～"});
    FileDialog* dialog = open(FileCommand::Save);
    // The default memo is known here just by its beginning, so a fixed one is set to make the
    // whole file comparable.
    dialog->findChild<QLineEdit*>("txtMemo")->setText("memo");
    setName(dialog, "b.pcr");
    click(dialog, "cmdSave");

    // The first face, part by part. The quote is stored as FF, because a plain one would end its
    // item; the half-width sign takes one byte, DF, and the other two signs take two bytes each.
    QByteArray expected =
        "\"\xFF\"\r\n\"(\"\r\n\"\xDF\"\r\n\"\x81\xCD\"\r\n\"\xDF\"\r\n"
        "\"\"\r\n\")\"\r\n\"\x81\x60\"\r\n";
    // The other 15 faces are written out as 120 empty items, never skipped, since a reader finds a
    // part by its position.
    for (int i = 8; i < 128; ++i) expected += "\"\"\r\n";
    // With no user name stored, the author is written as "no name".
    expected += "\"no name\"\r\n\"memo\"\r\n";
    // ピコラン顔文字 and the version
    expected +=
        "\"\x83\x73\x83\x52\x83\x89\x83\x93\x8A\xE7\x95\xB6\x8E\x9A " PICORAN_VERSION "\"\r\n";
    QCOMPARE(readAll(m_f->files.filePath("b.pcr")).toHex(' '), expected.toHex(' '));
}

void TestFileDialog::overwriteAsks_data() {
    QTest::addColumn<Prompts::Answer>("answer");
    QTest::newRow("cancel leaves the file and the dialog") << Prompts::Cancel;
    QTest::newRow("ok overwrites and closes") << Prompts::Ok;
}

void TestFileDialog::overwriteAsks() {
    QFETCH(Prompts::Answer, answer);
    const QString path = m_f->files.filePath("a.pcr");
    // The old file is no face file; overwriting asks the same question whatever the file holds.
    writeAll(path, "old contents");
    FileDialog* dialog = open(FileCommand::Save);
    setName(dialog, "a.pcr");
    m_f->prompts.answers = {answer};
    click(dialog, "cmdSave");

    QCOMPARE(m_f->prompts.calls.size(), 1);
    // The question shows the full path, not just the name that was typed.
    QCOMPARE(m_f->prompts.calls[0].text, path + "に、上書きしますか？");
    QCOMPARE(m_f->prompts.calls[0].style, Prompts::kOkCancelQuestion);
    QCOMPARE(m_f->prompts.calls[0].title, kao::appTitle());
    // Cancel leaves both the old bytes and the open dialog, so the user can choose another name.
    if (answer == Prompts::Cancel) {
        QCOMPARE(readAll(path), "old contents");
        QVERIFY(m_f->dialogs->fileDialog() && m_f->dialogs->fileDialog()->isVisible());
    } else {
        QCOMPARE(readAll(path).count("\r\n"), 131);
        QCOMPARE(m_f->dialogs->fileDialog(), nullptr);
    }
}

void TestFileDialog::lossySaveAsks_data() {
    // The position of the choice in the prompt: 0 writes question marks, 1 writes the list, 2
    // cancels.
    QTest::addColumn<int>("choice");
    QTest::newRow("cancel writes nothing") << 2;
    QTest::newRow("question marks in the face file") << 0;
    QTest::newRow("a UTF-8 list instead") << 1;
}

void TestFileDialog::lossySaveAsks() {
    QFETCH(int, choice);
    // These two faces hold characters that the face file's encoding lacks: two dots in the first,
    // and all five characters of the second.
    m_f->kaoSlots.setSlot(2, {"", "(", "•", "_", "•", "", ")", ""});
    m_f->kaoSlots.setSlot(3, {"", "ʕ", "•", "ᴥ", "•", "", "ʔ", ""});
    FileDialog* dialog = open(FileCommand::Save);
    setName(dialog, "lossy.pcr");
    m_f->prompts.picks.choices = {choice};
    click(dialog, "cmdSave");

    QCOMPARE(m_f->prompts.calls.size(), 1);
    // 2 + 5 = 7 characters would be lost; the dot counts each time it occurs.
    QVERIFY(m_f->prompts.calls[0].text.contains(" 7 "));
    QVERIFY(m_f->prompts.calls[0].text.contains("「?」"));
    // The list takes the name of the face file with its extension changed to .txt.
    QVERIFY(m_f->prompts.calls[0].text.contains("lossy.txt"));
    QCOMPARE(m_f->prompts.calls[0].style, testing::ScriptedPrompts::kChoice);
    QCOMPARE(m_f->prompts.calls[0].title, kao::appTitle());
    const QString path = m_f->files.filePath("lossy.pcr");
    const QString list = m_f->files.filePath("lossy.txt");
    if (choice == 2) {
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(list));
        QVERIFY(m_f->dialogs->fileDialog());
    } else if (choice == 0) {
        // Face 2 as written: both dots have become question marks, while the bracket and the mouth
        // between them are kept.
        QVERIFY(readAll(path).contains("\"(\"\r\n\"?\"\r\n\"_\"\r\n\"?\"\r\n"));
        QVERIFY(!QFile::exists(list));
        QCOMPARE(m_f->dialogs->fileDialog(), nullptr);
    } else {
        // Every character kept, in the list the import reads back.
        QVERIFY(!QFile::exists(path));
        const store::FaceImport back = store::parseFaceImport(readAll(list));
        QStringList faces;
        for (const store::FaceReadings& f : back.faces) faces << f.face;
        QVERIFY(faces.contains(u"(•_•)"_s));
        QVERIFY(faces.contains(u"ʕ•ᴥ•ʔ"_s));
        QCOMPARE(m_f->dialogs->fileDialog(), nullptr);
    }
}

void TestFileDialog::failedWriteKeepsDialogOpen() {
    // A folder that already has the name makes the write fail without any change to permissions.
    QVERIFY(QDir(m_f->files.path()).mkdir("folder.pcr"));
    FileDialog* dialog = open(FileCommand::Save);
    // Neither the folder nor the empty name may lead to the overwrite question; a single warning
    // is all that is asked for.
    for (const QString& name : {QStringLiteral("folder.pcr"), QStringLiteral("")}) {
        // The record grows with each prompt, so it is cleared to count those of one name alone.
        m_f->prompts.calls.clear();
        setName(dialog, name);
        click(dialog, "cmdSave");
        QCOMPARE(m_f->prompts.calls.size(), 1);
        QCOMPARE(m_f->prompts.calls[0].text, kBadName);
        QCOMPARE(m_f->prompts.calls[0].style, Prompts::kOkExclamation);
        QCOMPARE(m_f->dialogs->fileDialog(), dialog);
    }
}

void TestFileDialog::clickedFileThatIsNoFaceFile_data() {
    QTest::addColumn<FileCommand>("command");
    QTest::addColumn<bool>("closes");
    QTest::newRow("save mode reads the header and closes") << FileCommand::Save << true;
    QTest::newRow("open mode reads everything and warns") << FileCommand::Open << false;
}

void TestFileDialog::clickedFileThatIsNoFaceFile() {
    QFETCH(FileCommand, command);
    QFETCH(bool, closes);
    // One item short of the 131: all faces, author and memo are there, and the version is missing.
    QList<QByteArray> items(130, "x");
    writeAll(m_f->files.filePath("short.pcr"), quotedLines(items));
    FileDialog* dialog = open(command);
    clickFile(dialog, "short.pcr");

    // In the save row the dialog has closed by now, yet its children can still be read because its
    // deletion is deferred.
    QCOMPARE(dialog->findChild<QLineEdit*>("txtFilename")->text(), "short.pcr");
    QCOMPARE(m_f->dialogs->fileDialog() == nullptr, closes);
    // Closing is silent; the warning comes in the mode that keeps the dialog open.
    QCOMPARE(m_f->prompts.calls.size(), closes ? 0 : 1);
    if (!closes) {
        QCOMPARE(m_f->prompts.calls[0].text, kBadName);
        // Faces read before the failure stay.
        QCOMPARE(dialog->findChild<QLabel*>("lblKao(15)")->text(), "xxxxxxxx");
        QCOMPARE(m_f->dialogs->fileKao()[15][7], "x");
    }
}

// The outcome follows the button that is shown, not how much is read: partial save previews whole
// files just as open does, and still closes.
void TestFileDialog::previewOfMissingName_data() {
    QTest::addColumn<FileCommand>("command");
    QTest::addColumn<bool>("closes");
    QTest::newRow("save button shown: closes") << FileCommand::Save << true;
    QTest::newRow("partial save: closes") << FileCommand::PartSave << true;
    QTest::newRow("bulk load button shown: warns") << FileCommand::Open << false;
}

void TestFileDialog::previewOfMissingName() {
    QFETCH(FileCommand, command);
    QFETCH(bool, closes);
    // A pipe of that name is no file either, and must not keep the dialog waiting.
    QVERIFY(::mkfifo(QFile::encodeName(m_f->files.filePath("nothing.pcr")).constData(), 0600) == 0);
    FileDialog* dialog = open(command);
    setName(dialog, "nothing.pcr");
    click(dialog, "cmdPre");
    // Whether the dialog closed is taken from fileDialog(), since the pointer held here stays set
    // either way.
    QCOMPARE(m_f->dialogs->fileDialog() == nullptr, closes);
    if (closes) {
        QVERIFY(m_f->prompts.calls.isEmpty());
    } else {
        QCOMPARE(m_f->prompts.calls.size(), 1);
        QCOMPARE(m_f->prompts.calls[0].text, kBadName);
        QCOMPARE(m_f->prompts.calls[0].style, Prompts::kOkExclamation);
        QCOMPARE(m_f->prompts.calls[0].title, kao::appTitle());
    }
}

void TestFileDialog::headerPreviewShowsAuthorAndMemo() {
    writeSample("h.pcr");
    // Kept for comparison: after "New", a click on a file reads its header and must leave the
    // working set as it was.
    const auto before = m_f->dialogs->fileKao();
    FileDialog* dialog = open(FileCommand::New);
    clickFile(dialog, "h.pcr");
    QCOMPARE(dialog->windowTitle(), "h.pcr   by 作者");
    QCOMPARE(dialog->findChild<QLineEdit*>("txtMemo")->text(), "めも");
    QCOMPARE(dialog->versionRead(), kao::appTitle());
    QCOMPARE(m_f->dialogs->fileKao(), before);
    // The labels stay blank too, although the file that was clicked holds sixteen faces.
    QCOMPARE(dialog->findChild<QLabel*>("lblKao(0)")->text(), QString());
}

// In the first row the bytes 8A, 8E and 9A cannot begin a UTF-8 character and are each shown as
// U+FFFD, while E7 95 B6 reads as U+7576. In the second row E9 is left incomplete by the dot that
// follows it.
void TestFileDialog::namesThatAreNotUtf8_data() {
    QTest::addColumn<QByteArray>("bytes");  // the name as the folder holds it
    QTest::addColumn<QString>("shown");
    // "顔文字": two of its bytes happen to read as one UTF-8 character.
    QTest::newRow("code page 932 (from a Windows archive)")
        << QByteArray("\x8a\xe7\x95\xb6\x8e\x9a.pcr")
        << QStringLiteral("\uFFFD\u7576\uFFFD\uFFFD.pcr");
    QTest::newRow("Latin-1") << QByteArray("caf\xe9.pcr") << QStringLiteral("caf\uFFFD.pcr");
    QTest::newRow("UTF-8, for comparison")
        << QByteArray("顔文字.pcr") << QStringLiteral("顔文字.pcr");
}

// A face file is listed and opens whatever bytes its name has, the ones that are not text
// shown replaced.
void TestFileDialog::namesThatAreNotUtf8() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    writeSample("sample.pcr", "n");
    const QByteArray folder = QFile::encodeName(m_f->files.path());
    // The C call takes the bytes as they are. A name passed as a QString would be encoded first
    // and could not come out as these bytes.
    QCOMPARE(::rename(folder + "/sample.pcr", folder + "/" + bytes), 0);
    FileDialog* dialog = open(FileCommand::Open);
    auto* files = dialog->findChild<QListWidget*>("filPcr");
    QCOMPARE(files->count(), 1);
    QCOMPARE(files->item(0)->text(), shown);
    clickFile(dialog, shown);
    // The path has to lead back to the bytes on disk even though the row shows replacement
    // characters; otherwise the file could be listed but not opened.
    QCOMPARE(store::encodeFileName(dialog->currentPath()), folder + "/" + bytes);
    QCOMPARE(dialog->windowTitle(), shown + "   by 作者");
    QCOMPARE(m_f->dialogs->fileKao(), sampleFaces("n"));
    QCOMPARE(dialog->findChild<QLabel*>("lblKao(15)")->text(), kao::concat(sampleFaces("n")[15]));
    QVERIFY(m_f->prompts.calls.isEmpty());

    // Saved again, the same file is written over, not one with the replaced name.
    m_f->dialogs->fileKao()[15] = sampleFaces("w")[15];
    m_f->prompts.answers = {Prompts::Ok};
    // Called directly, so the path goes in as the dialog holds it and is not typed again from the
    // name shown.
    QVERIFY(dialog->writeKaoFile(dialog->currentPath()));
    QCOMPARE(m_f->prompts.calls.size(), 1);
    // The question names the file as it is shown, with the replacement characters.
    QCOMPARE(m_f->prompts.calls[0].text, m_f->files.path() + "/" + shown + "に、上書きしますか？");
    // Left out for the UTF-8 row, where the name shown is the file's real name and the file does
    // exist.
    if (shown != QString::fromUtf8(bytes)) QVERIFY(!QFileInfo::exists(m_f->files.filePath(shown)));
    store::FaceFileData back;
    QVERIFY(store::readFaceFile(dialog->currentPath(), &back));
    QCOMPARE(back.faces[15], sampleFaces("w")[15]);
}

void TestFileDialog::bulkLoad_data() {
    QTest::addColumn<Prompts::Answer>("answer");
    QTest::newRow("ok replaces every button") << Prompts::Ok;
    QTest::newRow("cancel changes nothing") << Prompts::Cancel;
}

void TestFileDialog::bulkLoad() {
    QFETCH(Prompts::Answer, answer);
    writeSample("set.pcr");
    // The spies start before the dialog opens, so changes made by merely opening it or previewing
    // a file would be counted too.
    QSignalSpy captions(&m_f->kaoSlots, &kao::KaoSlots::captionChanged);
    QSignalSpy remeasured(&m_f->kaoSlots, &kao::KaoSlots::remeasureRequested);
    FileDialog* dialog = open(FileCommand::Open);
    clickFile(dialog, "set.pcr");
    QCOMPARE(dialog->windowTitle(), "set.pcr   by 作者");
    QCOMPARE(dialog->findChild<QLabel*>("lblKao(9)")->text(), "(f9_f9)");
    QCOMPARE(dialog->findChild<QLineEdit*>("txtMemo")->text(), "めも");
    // Reading a complete file raises no prompt, so the single one counted below comes from the
    // button.
    QVERIFY(m_f->prompts.calls.isEmpty());

    m_f->prompts.answers = {answer};
    click(dialog, "cmdAll");
    QCOMPARE(m_f->prompts.calls.size(), 1);
    QCOMPARE(m_f->prompts.calls[0].text,
             "いまプレビューされているデータを、ボタンに上書きしますか？");
    QCOMPARE(m_f->prompts.calls[0].style, Prompts::kOkCancelQuestion);
    const auto faces = sampleFaces("f");
    if (answer == Prompts::Ok) {
        for (int k = 0; k < kao::kSlots; ++k) {
            QCOMPARE(m_f->kaoSlots.slot(k), faces[k]);
            QCOMPARE(m_f->kaoSlots.caption(k), kao::concat(faces[k]));
        }
        // One caption signal for each slot but a single request to measure again, which comes once
        // for the whole load and not for each face.
        QCOMPARE(captions.size(), kao::kSlots);
        QCOMPARE(remeasured.size(), 1);
        // The editor ends up holding the last face loaded.
        QCOMPARE(m_f->editor.currentKao(), faces[15]);
        QCOMPARE(m_f->dialogs->fileDialog(), nullptr);
    } else {
        // Slots start empty in a new fixture, so an empty slot here means that cancel wrote
        // nothing.
        QCOMPARE(m_f->kaoSlots.slot(3), kao::Kao{});
        QCOMPARE(captions.size(), 0);
        QCOMPARE(remeasured.size(), 0);
        QCOMPARE(m_f->dialogs->fileDialog(), dialog);
    }
}

void TestFileDialog::bulkLoadNeedsAWholeFile_data() {
    QTest::addColumn<QStringList>("steps");  // files clicked, "open" for the command again
    QTest::addColumn<QString>("loaded");     // the faces a bulk load takes; empty: refused
    QTest::newRow("nothing previewed") << QStringList{} << "";
    QTest::newRow("a file read whole") << QStringList{"set.pcr"} << "f";
    // The failed read takes back the permission that the first file gave, because the preview is
    // now partly overwritten.
    QTest::newRow("then a file that fails part-way") << QStringList{"set.pcr", "short.pcr"} << "";
    QTest::newRow("then a whole file again")
        << QStringList{"set.pcr", "short.pcr", "other.pcr"} << "g";
    // Giving the command again empties the preview, so the earlier read no longer counts.
    QTest::newRow("opened again after a whole read") << QStringList{"set.pcr", "open"} << "";
    // Nothing was read under the missing name, so the preview still holds all of set.pcr.
    QTest::newRow("a missing name changes nothing") << QStringList{"set.pcr", "missing.pcr"} << "f";
}

// The bulk load overwrites all sixteen buttons without undo: it is offered only for a
// file read to its end since the dialog was opened to read.
void TestFileDialog::bulkLoadNeedsAWholeFile() {
    QFETCH(QStringList, steps);
    QFETCH(QString, loaded);
    const bool offered = !loaded.isEmpty();
    writeSample("set.pcr", "f");
    writeSample("other.pcr", "g");
    // 40 items are 5 faces of 8 parts. After set.pcr, the preview would hold faces 0 to 4 from
    // this file and 5 to 15 from the other.
    QList<QByteArray> items(40, "x");
    writeAll(m_f->files.filePath("short.pcr"), quotedLines(items));
    const auto buttons = sampleFaces("s");
    // Buttons filled with known faces show that a refused load changed none of them.
    for (int k = 0; k < kao::kSlots; ++k) m_f->kaoSlots.setSlot(k, buttons[k]);

    FileDialog* dialog = open(FileCommand::Open);
    for (const QString& step : steps) {
        if (step == "open") {
            // The result is not needed: the command reuses the dialog that is already open.
            open(FileCommand::Open);
        } else if (step == "missing.pcr") {
            // A missing file has no row to click, so its name is typed and previewed.
            setName(dialog, step);
            click(dialog, "cmdPre");
        } else {
            clickFile(dialog, step);
        }
    }
    auto* cmdAll = dialog->findChild<QPushButton*>("cmdAll");
    QCOMPARE(cmdAll->isEnabled(), offered);
    // Some steps raise a warning of their own; clearing them leaves just the prompts of the bulk
    // load to count.
    m_f->prompts.calls.clear();
    m_f->prompts.answers = {Prompts::Ok};
    // Sent to the button whether it is enabled or not, with OK waiting: a disabled button must
    // neither ask nor load.
    QTest::mouseClick(cmdAll, Qt::LeftButton);
    QCOMPARE(m_f->prompts.calls.size(), offered ? 1 : 0);
    QCOMPARE(m_f->dialogs->fileDialog() == nullptr, offered);
    const auto expected = offered ? sampleFaces(loaded) : buttons;
    for (int k = 0; k < kao::kSlots; ++k) QCOMPARE(m_f->kaoSlots.slot(k), expected[k]);
}

void TestFileDialog::takeOneFace() {
    writeSample("set.pcr");
    QSignalSpy copied(&m_f->editor, &kao::FaceEditor::clipboardRequested);
    FileDialog* dialog = open(FileCommand::Open);
    clickFile(dialog, "set.pcr");
    QMenu* menu = popupOn(dialog, 5);
    QVERIFY(menu);
    QVERIFY(!menu->findChild<QAction*>("mnuPopSave")->isEnabled());
    menu->findChild<QAction*>("mnuPopLoad")->trigger();
    menu->hide();

    QCOMPARE(m_f->editor.currentKao(), sampleFaces("f")[5]);
    QCOMPARE(copied.size(), 1);
    // The copied text has a space on each side of the face.
    QCOMPARE(copied[0][0].toString(), " (f5_f5) ");
    // Taking a face from a file is not a step that the editor's undo can take back.
    QVERIFY(!m_f->editor.undoEnabled());
    // The dialog stays open after one face, so more can be taken; the bulk load closes it.
    QCOMPARE(m_f->dialogs->fileDialog(), dialog);
}

void TestFileDialog::partialSaveIntoExistingFile() {
    writeSample("set.pcr");
    const kao::Kao current{"＼", "(", "^", "o", "^", "", ")", "／"};
    // Partial save takes its face from the editor, so the face is set there before the menu is
    // used.
    m_f->editor.setKao(current);
    FileDialog* dialog = open(FileCommand::PartSave);
    clickFile(dialog, "set.pcr");
    QMenu* menu = popupOn(dialog, 3);
    QVERIFY(menu);
    QVERIFY(!menu->findChild<QAction*>("mnuPopLoad")->isEnabled());
    menu->findChild<QAction*>("mnuPopSave")->trigger();
    menu->hide();
    // The popup has replaced the face in the working set, and the preview shows it at once.
    QCOMPARE(dialog->findChild<QLabel*>("lblKao(3)")->text(), "＼(^o^)／");
    // Nothing is written before the save.
    store::FaceFileData back;
    QVERIFY(store::readFaceFile(m_f->files.filePath("set.pcr"), &back));
    QCOMPARE(back.faces[3], sampleFaces("f")[3]);

    // The target exists, so saving asks to overwrite even though the faces were read from that
    // same file.
    m_f->prompts.answers = {Prompts::Ok};
    click(dialog, "cmdSave");
    QCOMPARE(m_f->prompts.calls.size(), 1);
    QVERIFY(store::readFaceFile(m_f->files.filePath("set.pcr"), &back));
    auto expected = sampleFaces("f");
    // One slot differs and the other fifteen must come back as they were read.
    expected[3] = current;
    QCOMPARE(back.faces, expected);
    QCOMPARE(back.memo, "めも");
    // The memo is carried over from the file, but the author is the current user: "作者" becomes "no
    // name", as none is stored here.
    QCOMPARE(back.author, "no name");
    QCOMPARE(m_f->dialogs->fileDialog(), nullptr);
}

void TestFileDialog::deleteFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Prompts::Answer>("answer");
    QTest::addColumn<bool>("gone");
    QTest::addColumn<int>("messages");
    QTest::newRow("ok deletes") << "d.pcr" << Prompts::Ok << true << 1;
    QTest::newRow("cancel keeps") << "d.pcr" << Prompts::Cancel << false << 1;
    // Two prompts, because the question is asked before the file is looked for and the warning
    // follows when deleting fails.
    QTest::newRow("missing name warns") << "none.pcr" << Prompts::Ok << false << 2;
}

void TestFileDialog::deleteFile() {
    QFETCH(QString, name);
    QFETCH(Prompts::Answer, answer);
    QFETCH(bool, gone);
    writeSample("d.pcr");
    FileDialog* dialog = open(FileCommand::Open);
    auto* list = dialog->findChild<QListWidget*>("filPcr");
    QCOMPARE(list->count(), 1);
    setName(dialog, name);
    m_f->prompts.answers = {answer};
    click(dialog, "cmdDel");

    QTEST(int(m_f->prompts.calls.size()), "messages");
    QCOMPARE(m_f->prompts.calls[0].text, "このファイルを削除しますか？");
    QCOMPARE(m_f->prompts.calls[0].style, Prompts::kOkCancelQuestion);
    if (m_f->prompts.calls.size() > 1) QCOMPARE(m_f->prompts.calls[1].text, kBadName);
    QCOMPARE(QFile::exists(m_f->files.filePath("d.pcr")), !gone);
    // The list follows a successful delete without a refresh from the test.
    QCOMPARE(list->count(), gone ? 0 : 1);
    QCOMPARE(m_f->dialogs->fileDialog(), dialog);
}

void TestFileDialog::unreadableFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("messages");
    QTest::newRow("empty") << QByteArray() << 1;
    // The length is given because the data begins with a zero byte, which would otherwise end the
    // string at once.
    QTest::newRow("binary") << QByteArray("\x00\xFF\x81\"\r\n\x1A\x00\x82", 8).repeated(64) << 1;
    // An opening quote and a megabyte of text with no closing quote: reading has to give up with a
    // warning.
    QTest::newRow("one endless item") << ('"' + QByteArray(1 << 20, 'a')) << 1;
    // Undecodable bytes and unquoted items are still items: the file reads.
    QTest::newRow("invalid shift-jis")
        << quotedLines(QList<QByteArray>(131, "\x81\x81\x81\xFC\xFC\x85")) << 0;
    QTest::newRow("unquoted and stray commas")
        << QByteArray(",,,,\r\n  \"a\"junk,b  ,\r\n").repeated(80) << 0;
}

void TestFileDialog::unreadableFiles() {
    QFETCH(QByteArray, bytes);
    writeAll(m_f->files.filePath("bad.pcr"), bytes);
    FileDialog* dialog = open(FileCommand::Open);
    clickFile(dialog, "bad.pcr");
    QTEST(int(m_f->prompts.calls.size()), "messages");
    // Checks each message raised; in the rows that read well there is none to check.
    for (const auto& call : m_f->prompts.calls) QCOMPARE(call.text, kBadName);
    QCOMPARE(m_f->dialogs->fileDialog(), dialog);
    // Still usable afterwards.
    writeSample("good.pcr");
    // The file was written behind the dialog's back, so it has no row to click until the folder is
    // listed again.
    dialog->refreshFiles();
    clickFile(dialog, "good.pcr");
    QCOMPARE(dialog->findChild<QLabel*>("lblKao(1)")->text(), "(f1_f1)");
}

void TestFileDialog::folderDeletedWhileShown_data() {
    QTest::addColumn<FileCommand>("command");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("messages");
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("open: click the file") << FileCommand::Open << "click" << 1 << true;
    QTest::newRow("open: preview") << FileCommand::Open << "cmdPre" << 1 << true;
    // In save mode a failed header read closes the dialog without a message, here as for any other
    // file.
    QTest::newRow("save: click the file, header read fails")
        << FileCommand::Save << "click" << 0 << false;
    QTest::newRow("save: write into it") << FileCommand::Save << "cmdSave" << 1 << true;
    // The question comes first and the warning second, which makes two.
    QTest::newRow("open: delete the file") << FileCommand::Open << "cmdDel" << 2 << true;
}

void TestFileDialog::folderDeletedWhileShown() {
    QFETCH(FileCommand, command);
    QFETCH(QString, action);
    QFETCH(int, messages);
    QFETCH(bool, staysOpen);
    QDir root(m_f->files.path());
    QVERIFY(root.mkpath("gone"));
    const QString folder = root.filePath("gone");
    m_f->store->write(Area::Picoran, keys::kFormFile, keys::kPath, folder);
    store::FaceFileData data;
    data.faces = sampleFaces("g");
    QVERIFY(store::writeFaceFile(folder + "/g.pcr", data));
    // Held weakly, because one row closes the dialog and the check at the end must not depend on a
    // deleted object.
    QPointer<FileDialog> dialog = open(command);
    QVERIFY(dialog);
    // With no name chosen yet, the path ends in the bare extension.
    QCOMPARE(dialog->currentPath(), folder + "/.pcr");

    // Removed after the listing, so the row for g.pcr is still there to be clicked.
    QVERIFY(QDir(folder).removeRecursively());
    m_f->prompts.answers = {Prompts::Ok, Prompts::Ok};  // "delete?" is answered OK
    if (action == "click") {
        clickFile(dialog, "g.pcr");
    } else {
        setName(dialog, "g.pcr");
        click(dialog, qPrintable(action));
    }
    QCOMPARE(int(m_f->prompts.calls.size()), messages);
    // If there was no prompt, the constant is compared with itself and passes; otherwise the last
    // message has to be the warning.
    QCOMPARE(m_f->prompts.calls.isEmpty() ? kBadName : m_f->prompts.calls.last().text, kBadName);
    QCOMPARE(!dialog.isNull() && dialog->isVisible(), staysOpen);
    QVERIFY(!QFileInfo::exists(folder));  // nothing was created where the folder was
}

void TestFileDialog::faceTextIsNeverMarkup() {
    // 131 empty items make a complete file, so it is read to the end; the markup sits in the first
    // two parts of face 0.
    QList<QByteArray> items(131, "");
    items[0] = "<b>bold</b>";
    items[1] = "<img src='x.png'>";
    writeAll(m_f->files.filePath("m.pcr"), quotedLines(items));
    FileDialog* dialog = open(FileCommand::Open);
    clickFile(dialog, "m.pcr");
    auto* label = dialog->findChild<QLabel*>("lblKao(0)");
    // A QLabel left on automatic would take this text for rich text and format it. The next check
    // shows that the tags stay as typed.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), "<b>bold</b><img src='x.png'>");
}

void TestFileDialog::navigationAndFileList() {
    QDir root(m_f->files.path());
    QVERIFY(root.mkpath("sub/deeper"));
    writeSample("top.pcr");
    writeSample("sub/one.pcr");
    // Capitals test two things: the extension still counts, and the name sorts after "one.pcr",
    // while a case-sensitive order would put it first.
    writeSample("sub/TWO.PCR");
    writeAll(root.filePath("sub/other.txt"), "x");
    FileDialog* dialog = open(FileCommand::Open);
    auto* dirs = dialog->findChild<QListWidget*>("dirPcr");
    auto* files = dialog->findChild<QListWidget*>("filPcr");
    auto* drives = dialog->findChild<QComboBox*>("drvPcr");
    QVERIFY(dialog->drives().contains("/"));
    QCOMPARE(dialog->directory(), m_f->files.path());
    QCOMPARE(files->count(), 1);

    // Double-clicking a folder opens it; the file list follows.
    const auto sub = dirs->findItems("sub", Qt::MatchEndsWith);
    QCOMPARE(sub.size(), 1);
    // Emitted by hand, since whether one click or two activates a row depends on the platform's
    // style.
    emit dirs->itemActivated(sub.first());
    QCOMPARE(dialog->directory(), root.filePath("sub"));
    QStringList names;
    for (int i = 0; i < files->count(); ++i) names << files->item(i)->text();
    QCOMPARE(names, QStringList({"one.pcr", "TWO.PCR"}));
    QVERIFY(!dirs->findItems("deeper", Qt::MatchEndsWith).isEmpty());
    setName(dialog, "one.pcr");
    QCOMPARE(dialog->currentPath(), root.filePath("sub/one.pcr"));

    // A file that appears is listed at the next refresh; choosing the root drive goes there.
    writeSample("sub/three.pcr");
    dialog->refreshFiles();
    QCOMPARE(files->count(), 3);
    // A folder that does not exist is refused and the dialog stays where it was.
    QVERIFY(!dialog->setDirectory(root.filePath("missing")));
    QCOMPARE(dialog->directory(), root.filePath("sub"));
    drives->setCurrentIndex(drives->findText("/"));
    // Setting the index from code does not emit activated(), which QComboBox sends for a user's
    // choice, so the test sends it.
    emit drives->activated(drives->currentIndex());
    QCOMPARE(dialog->directory(), "/");
}

namespace {
QStringList shown(const QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
    return names;
}
}  // namespace

// Both ways of reading are tried, as neither a whole read nor a header read may list the folder
// again.
void TestFileDialog::listedAgainOnlyWhenItCanHaveChanged_data() {
    QTest::addColumn<FileCommand>("command");
    QTest::newRow("open: whole files read") << FileCommand::Open;
    QTest::newRow("save: headers read") << FileCommand::Save;
}

void TestFileDialog::listedAgainOnlyWhenItCanHaveChanged() {
    QFETCH(FileCommand, command);
    writeSample("b.pcr");
    FileDialog* dialog = open(command);
    auto* files = dialog->findChild<QListWidget*>("filPcr");
    QCOMPARE(shown(files), QStringList({"b.pcr"}));
    // Files that come behind the dialog's back: reading one does not list the folder again.
    writeSample("a.pcr");
    writeSample("c.pcr");
    clickFile(dialog, "b.pcr");
    QCOMPARE(dialog->windowTitle(), "b.pcr   by 作者");
    QCOMPARE(shown(files), QStringList({"b.pcr"}));
    // c.pcr exists but has no row yet; a typed name can be previewed without being listed.
    setName(dialog, "c.pcr");
    click(dialog, "cmdPre");
    QCOMPARE(shown(files), QStringList({"b.pcr"}));

    // A delete and a save change the folder: the list follows, the selection stays.
    setName(dialog, "a.pcr");
    m_f->prompts.answers = {Prompts::Ok};
    click(dialog, "cmdDel");
    // c.pcr turns up now because the delete listed the folder again, not because it was previewed.
    QCOMPARE(shown(files), QStringList({"b.pcr", "c.pcr"}));
    QVERIFY(files->currentItem());
    QCOMPARE(files->currentItem()->text(), "b.pcr");
    writeSample("e.pcr");
    // Saved under a new name, so there is no question. The same listing picks up e.pcr, and
    // "D.pcr" sorts between c and e regardless of case.
    QVERIFY(dialog->writeKaoFile(m_f->files.filePath("D.pcr")));
    QCOMPARE(shown(files), QStringList({"b.pcr", "c.pcr", "D.pcr", "e.pcr"}));
    QVERIFY(files->currentItem());
    QCOMPARE(files->currentItem()->text(), "b.pcr");
    // The one prompt is the question before the delete.
    QVERIFY(m_f->prompts.calls.size() == 1);
}

void TestFileDialog::largeFolderFillsWhileTheWindowAnswers() {
    const QStringList expected = makeLargeFolder("big");
    QVERIFY(!expected.isEmpty());
    m_f->store->write(Area::Picoran, keys::kFormFile, keys::kPath, m_f->files.filePath("big"));
    FileDialog* dialog = open(FileCommand::Open);
    auto* files = dialog->findChild<QListWidget*>("filPcr");
    auto* dirs = dialog->findChild<QListWidget*>("dirPcr");
    // The dialog is up before the folder is listed; a name typed meanwhile stays.
    QVERIFY(dialog->isListing());
    // Some rows may have arrived already, but the list cannot be complete while the listing runs.
    QVERIFY(files->count() < expected.size());
    setName(dialog, "typed.pcr");
    // Waiting this way keeps the event loop running, which the dialog needs to take in the
    // results.
    QTRY_VERIFY(!dialog->isListing());
    QCOMPARE(shown(files), expected);
    const QStringList folders = shown(dirs);
    // The list also holds rows above the subfolders, so the last three are taken; the spaces
    // removed are their indent.
    QCOMPARE(folders.mid(folders.size() - 3).replaceInStrings(" ", ""),
             QStringList({"Alpha", "beta", "zeta"}));
    QCOMPARE(dialog->findChild<QLineEdit*>("txtFilename")->text(), "typed.pcr");
    QCOMPARE(dialog->currentPath(), m_f->files.filePath("big/typed.pcr"));

    // Near the top, where the row is in view for the click: expected[2] is "f00002.pcr".
    clickFile(dialog, expected[2]);
    QCOMPARE(files->currentRow(), 2);
    QCOMPARE(dialog->windowTitle(), expected[2] + "   by 作者");
}

void TestFileDialog::largeFolderRelistedKeepsSelectionAndName_data() {
    QTest::addColumn<int>("added");
    QTest::addColumn<bool>("keepsScroll");
    QTest::newRow("a delete: the list is mended in place") << 0 << true;
    // More changes than are mended in place: the list fills again from the top.
    QTest::newRow("many new files: the list fills again") << 400 << false;
}

void TestFileDialog::largeFolderRelistedKeepsSelectionAndName() {
    QFETCH(int, added);
    QFETCH(bool, keepsScroll);
    QStringList expected = makeLargeFolder("big");
    QVERIFY(!expected.isEmpty());
    m_f->store->write(Area::Picoran, keys::kFormFile, keys::kPath, m_f->files.filePath("big"));
    FileDialog* dialog = open(FileCommand::Open);
    auto* files = dialog->findChild<QListWidget*>("filPcr");
    QTRY_VERIFY(!dialog->isListing());
    // Chosen well before the deleted name, "f00003.pcr" against "f00010.pcr", so the selection has
    // to survive a change in a different row.
    const QString selected = expected[3];
    clickFile(dialog, selected);

    QDir big(m_f->files.filePath("big"));
    const QByteArray first = QFile::encodeName(big.filePath("F00000.PCR"));
    // Links made behind the dialog's back; they are noticed when the delete lists the folder
    // again.
    for (int i = 0; i < added; ++i)
        QCOMPARE(
            ::link(first.constData(),
                   QFile::encodeName(big.filePath(QStringLiteral("n%1.pcr").arg(i))).constData()),
            0);
    const QString doomed = expected[10];
    setName(dialog, doomed);
    // Scrolled away from the selected row. Row 300 must exist, so FolderScan::kQuickEntries has to
    // stay above 150.
    files->scrollToItem(files->item(300), QAbstractItemView::PositionAtTop);
    const int scrolled = files->verticalScrollBar()->value();
    m_f->prompts.answers = {Prompts::Ok};
    click(dialog, "cmdDel");
    QVERIFY(!QFile::exists(big.filePath(doomed)));
    QTRY_VERIFY(!dialog->isListing());
    // Compared with the folder itself, since the list from makeLargeFolder() knows neither the
    // delete nor the added files.
    QCOMPARE(shown(files), big.entryList({"*.pcr"}, QDir::Files, QDir::Name | QDir::IgnoreCase));
    QVERIFY(files->currentItem());
    QCOMPARE(files->currentItem()->text(), selected);
    // The typed name stays in the box although its file is gone.
    QCOMPARE(dialog->findChild<QLineEdit*>("txtFilename")->text(), doomed);
    QCOMPARE(m_f->prompts.calls.size(), 1);
    if (keepsScroll) QCOMPARE(files->verticalScrollBar()->value(), scrolled);
}

void TestFileDialog::navigatingWhileAScanRuns() {
    const QStringList expected = makeLargeFolder("big");
    QVERIFY(!expected.isEmpty());
    QDir root(m_f->files.path());
    QVERIFY(root.mkpath("small"));
    writeSample("small/one.pcr");
    m_f->store->write(Area::Picoran, keys::kFormFile, keys::kPath, root.filePath("big"));
    FileDialog* dialog = open(FileCommand::Open);
    auto* files = dialog->findChild<QListWidget*>("filPcr");
    QVERIFY(dialog->isListing());
    // Moves on before the scan has finished; the small folder is listed at once, so its file can
    // be checked right away.
    QVERIFY(dialog->setDirectory(root.filePath("small")));
    QCOMPARE(shown(files), QStringList({"one.pcr"}));
    // The big folder's listing, when it is done, is dropped.
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(50);
    QCOMPARE(dialog->directory(), root.filePath("small"));
    QCOMPARE(shown(files), QStringList({"one.pcr"}));
    QVERIFY(!dialog->isListing());

    // Back in the big folder while it is listed, then closed: nothing arrives afterwards.
    QVERIFY(dialog->setDirectory(root.filePath("big")));
    QVERIFY(dialog->isListing());
    // Closed and destroyed while the scan may still be running on another thread.
    m_f->dialogs->closeFile();
    DialogFixture::flushDeletes();
    QCOMPARE(m_f->dialogs->fileDialog(), nullptr);
    // There is nothing to compare here: a result handed to the destroyed dialog would show as a
    // crash.
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(50);
}

void TestFileDialog::leavingALargeFolder() {
    // Long enough that the list is emptied in steps, its first rows reused.
    const QStringList expected = makeLargeFolder("big", 200);
    QVERIFY(!expected.isEmpty());
    QDir root(m_f->files.path());
    QVERIFY(root.mkpath("small"));
    writeSample("small/one.pcr");
    writeSample("small/two.pcr");
    m_f->store->write(Area::Picoran, keys::kFormFile, keys::kPath, root.filePath("big"));
    FileDialog* dialog = open(FileCommand::Open);
    auto* files = dialog->findChild<QListWidget*>("filPcr");
    QTRY_VERIFY(!dialog->isListing());
    // Selects the first row, which is among those reused, so a selection that wrongly stayed would
    // be noticed below.
    clickFile(dialog, expected[0]);

    QVERIFY(dialog->setDirectory(root.filePath("small")));
    // At once: the new names on top, nothing selected, no old name in sight below them.
    QCOMPARE(files->item(0)->text(), "one.pcr");
    QCOMPARE(files->item(1)->text(), "two.pcr");
    // Either the old rows are gone already or those still waiting to be removed have been blanked.
    QVERIFY(files->count() == 2 || files->item(2)->text().isEmpty());
    QCOMPARE(files->currentItem(), nullptr);
    // Emptying the long list counts as listing too, so the exact count is checked after it ends.
    QTRY_VERIFY(!dialog->isListing());
    QCOMPARE(shown(files), QStringList({"one.pcr", "two.pcr"}));
    clickFile(dialog, "two.pcr");
    QCOMPARE(dialog->currentPath(), root.filePath("small/two.pcr"));

    // And back: the big list again, in order.
    QVERIFY(dialog->setDirectory(root.filePath("big")));
    QTRY_VERIFY(!dialog->isListing());
    QCOMPARE(shown(files), expected);
    // Coming back does not restore the selection made on the first visit.
    QCOMPARE(files->currentItem(), nullptr);
}

void TestFileDialog::closeStoresAndLoadRestores() {
    QDir root(m_f->files.path());
    QVERIFY(root.mkdir("kept"));
    FileDialog* dialog = open(FileCommand::New);
    QVERIFY(dialog->setDirectory(root.filePath("kept")));
    dialog->move(150, 90);
    m_f->dialogs->closeFile();
    QCOMPARE(m_f->dialogs->fileDialog(), nullptr);
    // The fallback "missing" makes a key that was never written fail the comparison.
    const auto read = [this](const char* key) {
        return m_f->store->read(Area::Picoran, keys::kFormFile, key, "missing");
    };
    QCOMPARE(read(keys::kPath), root.filePath("kept"));
    // The dialog is closed but still exists, so it can be asked for its drive; this has to come
    // before flushDeletes().
    QCOMPARE(read(keys::kDrive), dialog->drive());
    // The position is stored at 15 units to the pixel: 150 × 15 = 2250 and 90 × 15 = 1350. Loading
    // turns it back, so the reopened dialog is at (150, 90).
    QCOMPARE(read(keys::kLeft), "2250");
    QCOMPARE(read(keys::kTop), "1350");
    DialogFixture::flushDeletes();

    dialog = open(FileCommand::New);
    QCOMPARE(dialog->directory(), root.filePath("kept"));
    QCOMPARE(dialog->pos(), QPoint(150, 90));
    m_f->dialogs->closeFile();
    DialogFixture::flushDeletes();

    // A stored folder that has gone leaves the lists where they were.
    m_f->store->write(Area::Picoran, keys::kFormFile, keys::kPath, root.filePath("gone"));
    // Both keys are made useless; if either were still good, the dialog could start from it and
    // not from the current folder.
    m_f->store->write(Area::Picoran, keys::kFormFile, keys::kDrive, "/no/such/volume");
    dialog = open(FileCommand::New);
    QCOMPARE(dialog->directory(), QDir::currentPath());
}

void TestFileDialog::workingSetOutlivesDialog() {
    writeSample("set.pcr");
    FileDialog* dialog = open(FileCommand::Open);
    clickFile(dialog, "set.pcr");
    m_f->dialogs->closeFile();
    DialogFixture::flushDeletes();
    // The faces belong to the dialogs object, so destroying the window does not lose them.
    QCOMPARE(m_f->dialogs->fileKao(), sampleFaces("f"));
    QVERIFY(m_f->dialogs->fullPreview());

    // "New" starts from the kept working set and writes it.
    dialog = open(FileCommand::New);
    // The labels are blank although the working set is full; saving writes the working set and not
    // what the labels show.
    QCOMPARE(dialog->findChild<QLabel*>("lblKao(0)")->text(), QString());
    setName(dialog, "copy.pcr");
    click(dialog, "cmdSave");
    store::FaceFileData back;
    QVERIFY(store::readFaceFile(m_f->files.filePath("copy.pcr"), &back));
    QCOMPARE(back.faces, sampleFaces("f"));
    // "New" brings its own memo; the one read earlier from set.pcr is not carried over as the
    // faces are.
    QCOMPARE(back.memo, "Memo");
}

QTEST_MAIN(TestFileDialog)
#include "tst_filedialog.moc"

// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QUrl>

#include "store/files/facefile.h"
#include "store/settings/keys.h"
#include "windows/dialogs/aboutwindow.h"
#include "windows/dialogs/dialogfixture.h"
#include "windows/dialogs/filedialog.h"
#include "windows/dialogs/help.h"
#include "windows/dialogs/partseditor.h"
#include "windows/dialogs/urlcatcher.h"
#include "windows/kit/twips.h"
#include "windows/kit/windowplace.h"

using store::Area;
using testing::DialogFixture;
using windows::AboutWindow;
namespace keys = store::keys;

// Drives the real windows through the Dialogs object of a fresh DialogFixture for each test, finds
// their widgets by object name and checks what the store, the windows and the help page opener are
// left with. The _data() functions supply the rows of the test of the same name.
class TestAboutWindow final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadShowsNameAndTitle_data();
    void loadShowsNameAndTitle();
    void nameStoredOnEveryClose_data();
    void nameStoredOnEveryClose();
    void nameBecomesNextFilesAuthor_data();
    void nameBecomesNextFilesAuthor();
    void formPopupOnBackground();
    void defaultPositions_data();
    void defaultPositions();
    void storedPlacesOutOfReach_data();
    void storedPlacesOutOfReach();

    void helpPageFoundNextToExecutable();
    void helpOpensThePage();
    void missingHelpPageIsSilent();

  private:
    AboutWindow* open();
    QWidget* show(const QString& window);

    // Config home for the whole class; each fixture keeps its own store in a separate folder.
    QTemporaryDir m_xdg;
    std::unique_ptr<DialogFixture> m_f;
    // Lives as long as the class, so init() empties its list before each test.
    testing::UrlCatcher m_catcher;
};

void TestAboutWindow::initTestCase() {
    QVERIFY(m_xdg.isValid());
    DialogFixture::initConfigHome(m_xdg);
}

void TestAboutWindow::init() {
    m_f = std::make_unique<DialogFixture>();
    m_catcher.urls.clear();
}

void TestAboutWindow::cleanup() {
    // Destroys the dialogs first and then runs the deletions they scheduled, so no window lives on
    // into the next test.
    m_f.reset();
    DialogFixture::flushDeletes();
}

// The window belongs to the dialogs; the pointer must not be used after the window was closed and
// the deletions have run.
AboutWindow* TestAboutWindow::open() {
    m_f->dialogs->showAbout();
    return m_f->dialogs->aboutWindow();
}

// Any name other than "file" and "parts" opens the about window.
QWidget* TestAboutWindow::show(const QString& window) {
    if (window == "file") {
        m_f->dialogs->showFile(windows::FileCommand::New);
        return m_f->dialogs->fileDialog();
    }
    if (window == "parts") {
        m_f->dialogs->showPartsEditor();
        return m_f->dialogs->partsEditor();
    }
    return open();
}

// A null "stored" means that nothing is written, so the row sees the name a fresh store gives.
void TestAboutWindow::loadShowsNameAndTitle_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("fresh store") << QString() << "your name";
    QTest::newRow("stored name") << "guest"
                                 << "guest";
}

void TestAboutWindow::loadShowsNameAndTitle() {
    QFETCH(QString, stored);
    if (!stored.isNull()) m_f->store->write(Area::Common, keys::kUser, keys::kName, stored);
    AboutWindow* about = open();
    QVERIFY(about && about->isVisible());
    QCOMPARE(about->objectName(), "frmAbout");
    QCOMPARE(about->windowTitle(), kao::appTitle() + "について");
    QTEST(about->findChild<QLineEdit*>("txtName")->text(), "shown");
    QCOMPARE(about->findChild<QLabel*>("Label(0)")->text(), "ユーザー名");
    QCOMPARE(about->findChild<QPushButton*>("cmdEnd")->text(), "OK(&C)");

    // The title twice, the lighter copy 45 twips right of and below the darker one.
    auto* front = about->findChild<QLabel*>("LblTitle(0)");
    auto* back = about->findChild<QLabel*>("LblTitle(1)");
    QCOMPARE(front->text(), kao::appTitle());
    QCOMPARE(back->text(), kao::appTitle());
    QCOMPARE(front->palette().color(QPalette::WindowText), QColor(192, 192, 192));
    QCOMPARE(back->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    // At 15 twips to the pixel, 45 twips are 3 pixels.
    QCOMPARE(front->pos() - back->pos(), QPoint(3, 3));
    QCOMPARE(front->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // Qt paints later children over earlier ones, so the front label must come after the back one
    // in the list.
    QVERIFY(about->children().indexOf(front) > about->children().indexOf(back));
}

// Null and empty differ in "typed": a null string leaves the field alone, while "" empties it and
// must be stored as an empty name.
void TestAboutWindow::nameStoredOnEveryClose_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("typed");
    QTest::newRow("OK, untouched") << "ok" << QString();
    QTest::newRow("Esc, edited") << "esc"
                                 << "guest";
    QTest::newRow("close box, edited") << "close"
                                       << "ゲスト";
    QTest::newRow("shutdown, emptied") << "dialogs"
                                       << "";
    QTest::newRow("popup close item") << "popup"
                                      << "menu";
}

// Closes the window in one of five ways and expects the same from each: the name and the place are
// both in the store.
void TestAboutWindow::nameStoredOnEveryClose() {
    QFETCH(QString, how);
    QFETCH(QString, typed);
    AboutWindow* about = open();
    // The place is stored in twips, 15 to the pixel: 30 and 15 pixels become the 450 and 225
    // expected below.
    about->move(30, 15);
    auto* name = about->findChild<QLineEdit*>("txtName");
    if (!typed.isNull()) {
        // Inserting over the selection replaces the old name; inserting "" just deletes it.
        name->selectAll();
        name->insert(typed);
    }
    if (how == "ok")
        QTest::mouseClick(about->findChild<QPushButton*>("cmdEnd"), Qt::LeftButton);
    else if (how == "esc")
        QTest::keyClick(name, Qt::Key_Escape);
    else if (how == "close")
        about->close();
    else if (how == "dialogs")
        m_f->dialogs->closeAbout();
    else
        about->findChild<QMenu*>("mnuForm")->actions().first()->trigger();

    // Checked before any scheduled deletion is run: the dialogs must forget the window as soon as
    // it closes.
    QCOMPARE(m_f->dialogs->aboutWindow(), nullptr);
    // The default "missing" tells a name that was never written from one stored as empty. An
    // untouched field still stores the name it showed.
    QCOMPARE(m_f->store->read(Area::Common, keys::kUser, keys::kName, "missing"),
             typed.isNull() ? QStringLiteral("your name") : typed);
    QCOMPARE(m_f->store->read(Area::Picoran, keys::kFormAbout, keys::kLeft, {}), "450");
    QCOMPARE(m_f->store->read(Area::Picoran, keys::kFormAbout, keys::kTop, {}), "225");
}

void TestAboutWindow::nameBecomesNextFilesAuthor_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("never edited") << QString();
    QTest::newRow("edited") << "guest";
}

// Follows the name from the about window through the store into a saved file. The about window is
// closed first because closing is what stores the name.
void TestAboutWindow::nameBecomesNextFilesAuthor() {
    QFETCH(QString, typed);
    AboutWindow* about = open();
    if (!typed.isNull()) about->findChild<QLineEdit*>("txtName")->setText(typed);
    m_f->dialogs->closeAbout();

    QVERIFY(m_f->files.isValid());
    // Written before the file dialog opens, so that it saves into the temporary folder where a.pcr
    // is looked for below.
    m_f->store->write(Area::Picoran, keys::kFormFile, keys::kPath, m_f->files.path());
    m_f->dialogs->showFile(windows::FileCommand::Save);
    windows::FileDialog* dialog = m_f->dialogs->fileDialog();
    dialog->findChild<QLineEdit*>("txtFilename")->setText("a.pcr");
    QTest::mouseClick(dialog->findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
    const QString author = typed.isNull() ? QStringLiteral("your name") : typed;
    QCOMPARE(dialog->windowTitle(), "a.pcr   by " + author);
    // Reads the file itself, as the title alone would not prove that the author was written.
    store::FaceFileData back;
    QVERIFY(store::readFaceFile(m_f->files.filePath("a.pcr"), &back));
    QCOMPARE(back.author, author);
}

void TestAboutWindow::formPopupOnBackground() {
    AboutWindow* about = open();
    QTest::mouseClick(about, Qt::RightButton, {}, QPoint(about->width() / 2, 35));
    auto* menu = about->findChild<QMenu*>("mnuForm");
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->title(), "フォーム");
    QStringList items;
    for (QAction* action : menu->actions()) items << action->text();
    QCOMPARE(items, QStringList({"閉じる", "　"}));
    // The blank last entry must do nothing, so the window is still the same one afterwards.
    menu->actions().last()->trigger();
    // Triggering an action from code does not close the menu. It is hidden here so that the last
    // check speaks only of the left click.
    menu->hide();
    QCOMPARE(m_f->dialogs->aboutWindow(), about);
    // A left click shows nothing.
    QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(about->width() / 2, 35));
    QVERIFY(!menu->isVisible());
}

// The factor is the share of the free screen space, in each direction, that lies left of and above
// the window.
void TestAboutWindow::defaultPositions_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<double>("factor");
    QTest::newRow("file dialog: a quarter") << "file" << 1.0 / 4;
    QTest::newRow("parts editor: two thirds") << "parts" << 2.0 / 3;
    QTest::newRow("about: a half") << "about" << 1.0 / 2;
}

// Free space is the screen minus the window with its frame. With 600 pixels free and a factor of
// 1/4, 600 * 15 = 9000 twips, a quarter is 2250, and that is 150 pixels.
void TestAboutWindow::defaultPositions() {
    QFETCH(QString, window);
    QFETCH(double, factor);
    // The formula takes the outer size: before the first show, the frame as last seen or
    // estimated, the same for any unshown window.
    const QMargins frame = windows::frameMargins(QWidget());
    // With a frame of zero the test could not tell whether the frame is counted at all.
    QVERIFY(frame.top() > 0);
    QWidget* shown = nullptr;
    if (window == "file") {
        m_f->dialogs->showFile(windows::FileCommand::New);
        shown = m_f->dialogs->fileDialog();
    } else if (window == "parts") {
        m_f->dialogs->showPartsEditor();
        shown = m_f->dialogs->partsEditor();
    } else {
        shown = open();
    }
    // Stops here if no window came up, before the pointer is used.
    QVERIFY(shown);
    const QSize free =
        QGuiApplication::primaryScreen()->geometry().size() - shown->size().grownBy(frame);
    QCOMPARE(shown->pos(), QPoint(windows::px(free.width() * 15 * factor),
                                  windows::px(free.height() * 15 * factor)));
    // Fixed size, no minimize or maximize box, not in the task bar.
    QCOMPARE(shown->minimumSize(), shown->maximumSize());
    QCOMPARE(shown->windowType(), Qt::Tool);
    QVERIFY(
        !(shown->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
}

// The places are in twips: 100000 is about 6666 pixels, -7665 is -511 and -3000 is -200. Numbers
// that are merely too far away are pulled back to the nearest corner of the screen; those that
// cannot be used as a place give the default one.
void TestAboutWindow::storedPlacesOutOfReach_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("expected");  // "corner", "origin" or "default"
    QTest::newRow("file dialog: left 100000, top 80000") << "file"
                                                         << "100000"
                                                         << "80000"
                                                         << "corner";
    QTest::newRow("parts editor: negative, a strip left") << "parts"
                                                          << "-7665"
                                                          << "-3000"
                                                          << "origin";
    // The top of 1500 twips, 100 pixels, would be usable, but one unusable coordinate is enough
    // for the default in both.
    QTest::newRow("about: 1e30") << "about"
                                 << "1e30"
                                 << "1500"
                                 << "default";
    QTest::newRow("about: 99999999999") << "about"
                                        << "99999999999"
                                        << "99999999999"
                                        << "default";
    QTest::newRow("parts editor: nan") << "parts"
                                       << "nan"
                                       << "nan"
                                       << "default";
}

// Stores an unusable place, opens the window and checks that it can be reached, that it is where
// the row expects it, and that the store was not changed by showing it.
void TestAboutWindow::storedPlacesOutOfReach() {
    QFETCH(QString, window);
    QFETCH(QString, left);
    QFETCH(QString, top);
    QFETCH(QString, expected);
    const QString section = window == "file"    ? keys::kFormFile
                            : window == "parts" ? keys::kFormBuhin
                                                : keys::kFormAbout;
    QPoint defaultPlace;
    // The default place is learnt from a first showing with nothing stored yet.
    if (expected == "default") {
        QWidget* first = show(window);
        QVERIFY(first);
        defaultPlace = first->pos();
        first->close();
        // Deletes the first window now, so that the next show() makes a new one that reads the
        // stored place.
        DialogFixture::flushDeletes();
    }
    // Has to follow the first showing, because closing that window stored its own place under the
    // same keys.
    m_f->store->write(Area::Picoran, section, keys::kLeft, left);
    m_f->store->write(Area::Picoran, section, keys::kTop, top);
    QWidget* shown = show(window);
    QVERIFY(shown);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    const QRect screen = shown->screen()->availableGeometry();
    // Placed before its frame is known, the window may be off by the frame's estimate: its
    // client area and its frame's corner are on the screen.
    QVERIFY(screen.contains(shown->geometry()));
    QVERIFY(screen.contains(shown->frameGeometry().topLeft()));
    if (expected == "origin") QCOMPARE(shown->pos(), screen.topLeft());
    if (expected == "corner") {
        // The 30 pixels leave room for a frame that differs from its estimate. The checks above
        // already keep the client area from going past the edge.
        QVERIFY(shown->frameGeometry().right() >= screen.right() - 30);
        QVERIFY(shown->frameGeometry().bottom() >= screen.bottom() - 30);
    }
    if (expected == "default") QCOMPARE(shown->pos(), defaultPlace);
    // Only closing the window stores its place again.
    QCOMPARE(m_f->store->read(Area::Picoran, section, keys::kLeft, {}), left);
}

// The page beside the executable must be the first candidate and also the one chosen, even if
// another is installed. The test then reads that same file and looks for the commands' names in
// it.
void TestAboutWindow::helpPageFoundNextToExecutable() {
    const QString next = QCoreApplication::applicationDirPath() + "/picoran.html";
    QCOMPARE(windows::helpFileCandidates().first(), next);
    QCOMPARE(windows::helpFile(), next);
    QFile page(next);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    // Every command a user can reach is explained.
    for (const char* command : {"新規作成",
                                "読込",
                                "一部保存",
                                "一括読込",
                                "削除",
                                "このデータのみ編集",
                                "この位置に、編集中の顔文字を上書き",
                                "コピー",
                                "元に戻す",
                                "ランダム",
                                "部品編集",
                                "やり直し",
                                "頬　左右連動",
                                "目　左右連動",
                                "整理機能",
                                "自動貼付け",
                                "メイン画面",
                                "リモコン",
                                "ボタン配置",
                                "サイズ",
                                "常時前面",
                                "編集中の顔文字をここに書き込み",
                                "このボタンの内容を消す",
                                "ユーザー名",
                                "バーション情報",
                                "終了"})
        QVERIFY2(html.contains(QString::fromUtf8(command)), command);
}

// Exactly one URL must be opened, for the page that helpFile() finds, and no message box may
// appear.
void TestAboutWindow::helpOpensThePage() {
    m_f->dialogs->openHelp();
    QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl::fromLocalFile(windows::helpFile())});
    QVERIFY(m_f->prompts.calls.isEmpty());
}

// Moves the page aside for one call of openHelp(), which must then neither open a URL nor show a
// message.
void TestAboutWindow::missingHelpPageIsSilent() {
    const QString next = QCoreApplication::applicationDirPath() + "/picoran.html";
    const QString aside = next + ".aside";
    QVERIFY(QFile::rename(next, aside));
    // Asked while the page is away, so a result now means that another candidate exists.
    const bool elsewhere = !windows::helpFile().isEmpty();
    m_f->dialogs->openHelp();
    // Put back before the skip and the checks below, since each of them can leave the function and
    // the other help tests need the page.
    QVERIFY(QFile::rename(aside, next));
    // With another page found, openHelp() has something to open and the checks below would not
    // apply.
    if (elsewhere) QSKIP("an installed help page is on this machine");
    QVERIFY(m_catcher.urls.isEmpty());
    QVERIFY(m_f->prompts.calls.isEmpty());
}

// Makes a main() with a QApplication, as the windows need. The .moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAboutWindow)
#include "tst_aboutwindow.moc"

// SPDX-License-Identifier: MIT
#include <QtTest/qtestspontaneevent.h>

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "windows/kit/fonts.h"
#include "windows/kit/twips.h"
#include "windows/kit/windowplace.h"
#include "windows/quietgrabs.h"
#include "windows/windowfixture.h"

using store::Area;
using windows::px;
namespace keys = store::keys;

Q_DECLARE_METATYPE(desktop::TitledPaste)

namespace {

const kao::Kao kSmile{"", "(", "^", "o", "^", "", ")", ""};
const kao::Kao kSleep{"", "", "", "", "", "", "", ".｡o○ ZZZ"};

// Width in twips that the palette must give the buttons for these captions at this size.
int expectedWidth(const QStringList& captions, int points) {
    const QFontMetrics metrics(windows::terminalFont(points));
    int widest = 0;
    for (const QString& c : captions) widest = std::max(widest, metrics.horizontalAdvance(c));
    return widest * windows::kTwipsPerPixel + 180;
}

int expectedHeight(int points) {
    return QFontMetrics(windows::terminalFont(points)).height() * windows::kTwipsPerPixel + 150;
}

// A hidden palette is laid out when it is first shown; the start-up timer alone leaves it.
void letThePaletteLayOut(QWidget& palette) {
    const auto* init = palette.findChild<QTimer*>(QStringLiteral("tmrInit"));
    QVERIFY(init);
    QTRY_VERIFY(!init->isActive());
    palette.show();
}

}  // namespace

class TestRemotePalette final : public QObject {
    Q_OBJECT
  private slots:
    void loadsHiddenWithItsTitleAndDefaults() {
        fixture::Windows w;
        QVERIFY(!w.palette->isVisible());
        QCOMPARE(w.palette->windowTitle(), QStringLiteral("ﾘﾓｺﾝ ") + kao::appTitle());
        QCOMPARE(w.palette->columns(), 4);
        QCOMPARE(w.palette->fontPt(), 10);
        QVERIFY(w.paletteAction("mnuPopClm(4)")->isChecked());
        QVERIFY(w.paletteAction("MnuPopFont(10)")->isChecked());
        QVERIFY(!w.paletteAction("mnuPopTop")->isChecked());
        QVERIFY(!w.palette->tmrTop()->isActive());
        QVERIFY(!(w.palette->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(w.palette->windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    void menuCaptions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("file open") << "mnuOpen"
                                   << "読込(&O)...";
        QTest::newRow("palette off") << "mnuRcon"
                                     << "リモコン(非)表示(&R)";
        QTest::newRow("main on") << "mnuMain"
                                 << "メイン画面表示(&M)...";
        QTest::newRow("one column") << "mnuPopClm(1)"
                                    << " 1 x 16 (&1)";
        QTest::newRow("two columns") << "mnuPopClm(2)"
                                     << " 2 x  8 (&2)";
        QTest::newRow("eight columns") << "mnuPopClm(8)"
                                       << " 8 x  2 (&8)";
        QTest::newRow("small") << "MnuPopFont(6)"
                               << " 6pt. (&S)";
        QTest::newRow("large") << "MnuPopFont(14)"
                               << "14pt. (&L)";
        QTest::newRow("on top") << "mnuPopTop"
                                << "常時前面(&T)";
        QTest::newRow("help") << "mnuHelp"
                              << "ヘルプ トピックの検索(&H)";
        QTest::newRow("quit") << "mnuClose"
                              << "ピコラン顔文字の終了(&X)";
    }
    void menuCaptions() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        fixture::Windows w;
        QAction* action = w.paletteAction(name);
        QVERIFY2(action, qPrintable(name));
        QCOMPARE(action->text(), caption);
    }

    void gridFollowsTheColumnChoice_data() {
        QTest::addColumn<int>("columns");
        QTest::newRow("1 x 16") << 1;
        QTest::newRow("2 x 8") << 2;
        QTest::newRow("4 x 4") << 4;
        QTest::newRow("8 x 2") << 8;
    }
    void gridFollowsTheColumnChoice() {
        QFETCH(int, columns);
        fixture::Windows w;
        w.setSlot(0, kSmile);
        letThePaletteLayOut(*w.palette);
        w.paletteAction(QStringLiteral("mnuPopClm(%1)").arg(columns))->trigger();
        const int width = expectedWidth({"(^o^)"}, 10), height = expectedHeight(10);
        QCOMPARE(w.palette->btnWidth(), width);
        QCOMPARE(w.palette->btnHeight(), height);
        const int rows = 16 / columns;
        for (int k : {0, 1, 5, 15}) {
            QCOMPARE(w.palette->btnLeft(k), (k / rows) * width);
            QCOMPARE(w.palette->btnTop(k), 30 + (k % rows) * height);
            QCOMPARE(
                w.paletteChild(QStringLiteral("cmdKao(%1)").arg(k))->geometry(),
                windows::twipsRect((k / rows) * width, 30 + (k % rows) * height, width, height));
        }
        w.palette->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.palette.get()));
        // A grid narrower than the menu's caption leaves room for the caption beside it.
        const int menuWidth = w.palette->menuBar()->sizeHint().width();
        QTRY_COMPARE(w.palette->centralWidget()->size(),
                     QSize(std::max(px(width * columns), menuWidth), px(30 + height * rows)));
        int checked = 0;
        for (int n : {1, 2, 4, 8})
            checked += w.paletteAction(QStringLiteral("mnuPopClm(%1)").arg(n))->isChecked();
        QCOMPARE(checked, 1);
        QVERIFY(w.paletteAction(QStringLiteral("mnuPopClm(%1)").arg(columns))->isChecked());
    }

    void emptyCaptionsGiveThePaddingAlone() {
        fixture::Windows w;
        letThePaletteLayOut(*w.palette);
        QCOMPARE(w.palette->btnWidth(), 180);
        QCOMPARE(w.palette->btnHeight(), expectedHeight(10));
    }

    void aLargerSizeWidensEveryButton() {
        fixture::Windows w;
        w.setSlot(0, kSmile);
        w.setSlot(9, kSleep);
        letThePaletteLayOut(*w.palette);
        const int at10 = w.palette->btnWidth();
        QCOMPARE(at10, expectedWidth({"(^o^)", ".｡o○ ZZZ"}, 10));
        w.paletteAction("MnuPopFont(14)")->trigger();
        QCOMPARE(w.palette->btnWidth(), expectedWidth({"(^o^)", ".｡o○ ZZZ"}, 14));
        QVERIFY(w.palette->btnWidth() > at10);
        QCOMPARE(w.paletteChild("cmdKao(3)")->font().pointSize(), 14);
        QVERIFY(!w.paletteAction("MnuPopFont(10)")->isChecked());
        QVERIFY(w.paletteAction("MnuPopFont(14)")->isChecked());
        QCOMPARE(w.paletteChild("cmdKao(9)")->width(), px(w.palette->btnWidth()));
    }

    void writingASlotRemeasures() {
        fixture::Windows w;
        letThePaletteLayOut(*w.palette);
        QCOMPARE(w.palette->btnWidth(), 180);
        w.editor.setKao(kSleep);
        QTest::mousePress(w.mainChild("cmdKao(4)"), Qt::RightButton);
        w.mainAction("MnuPopBtnWrt")->trigger();
        QCOMPARE(w.palette->caption(4), QStringLiteral(".｡o○ ZZZ"));
        QCOMPARE(w.palette->btnWidth(), expectedWidth({".｡o○ ZZZ"}, 10));
    }

    void storedOptionsAreLoaded_data() {
        QTest::addColumn<QString>("clm");
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("pos");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("onTop");
        QTest::newRow("stored choices") << "1"
                                        << "14"
                                        << "True" << 1 << 14 << true;
        QTest::newRow("values without a menu item") << "3"
                                                    << "0"
                                                    << "False" << 4 << 10 << false;
        QTest::newRow("not numbers") << "x"
                                     << ""
                                     << "maybe" << 4 << 10 << false;
    }
    void storedOptionsAreLoaded() {
        QFETCH(QString, clm);
        QFETCH(QString, font);
        QFETCH(QString, pos);
        QFETCH(int, columns);
        QFETCH(int, points);
        QFETCH(bool, onTop);
        fixture::Windows w;
        w.store->write(Area::Picoran, keys::kFormRCon, keys::kClm, clm);
        w.store->write(Area::Picoran, keys::kFormRCon, keys::kFont, font);
        w.store->write(Area::Picoran, keys::kFormRCon, keys::kPos, pos);
        w.store->writeTwips(Area::Picoran, keys::kFormRCon, keys::kTop, 1500);
        w.store->writeTwips(Area::Picoran, keys::kFormRCon, keys::kLeft, 3000);
        windows::RemotePalette palette(*w.pasteTarget, w.editor, w.kaoSlots, *w.dialogs, w.desktop,
                                       *w.store);
        QCOMPARE(palette.columns(), columns);
        QCOMPARE(palette.fontPt(), points);
        QVERIFY(
            palette.findChild<QAction*>(QStringLiteral("mnuPopClm(%1)").arg(columns))->isChecked());
        QCOMPARE(palette.findChild<QAction*>("mnuPopTop")->isChecked(), onTop);
        QCOMPARE(palette.tmrTop()->isActive(), onTop);
        if (onTop) QCOMPARE(palette.tmrTop()->interval(), 1000);
        QCOMPARE(palette.pos(), QPoint(200, 100));
    }

    void alwaysOnTopIsReassertedAndReleased() {
        fixture::Windows w;
        w.palette->show();
        w.paletteAction("mnuPopTop")->trigger();
        QVERIFY(w.palette->tmrTop()->isActive());
        QCOMPARE(w.palette->tmrTop()->interval(), 1000);
        QVERIFY(w.desktop.topmost.isEmpty());  // the first time is a second later
        QTRY_VERIFY_WITH_TIMEOUT(w.desktop.topmost.contains(true), 2500);
        w.paletteAction("mnuPopTop")->trigger();
        QVERIFY(!w.palette->tmrTop()->isActive());
        QCOMPARE(w.desktop.topmost.last(), false);
        QCOMPARE(w.palette->windowTitle(), QStringLiteral("ﾘﾓｺﾝ ") + kao::appTitle());
    }

    void alwaysOnTopWithoutAWaySaysSoOnce() {
        fixture::Windows w;
        w.desktop.topmostWorks = false;
        w.palette->show();
        const QString told = QStringLiteral("このデスクトップでは常時前面にできません");
        w.paletteAction("mnuPopTop")->trigger();
        QCOMPARE(w.palette->windowTitle(), told);
        QVERIFY(w.palette->tmrTop()->isActive());  // the option itself still works as ever
        w.paletteAction("mnuPopTop")->trigger();
        QCOMPARE(w.palette->windowTitle(), told);  // turning it off says nothing new
        w.palette->setWindowTitle(QStringLiteral(" (^o^) "));
        w.paletteAction("mnuPopTop")->trigger();
        QCOMPARE(w.palette->windowTitle(), QStringLiteral(" (^o^) "));
    }

    void leftPressPicksAndReleasePastes() {
        fixture::Windows w;
        w.main->show();
        w.palette->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.palette.get()));
        w.setSlot(2, kSmile);
        w.editor.setKao(kao::Kao{});
        QWidget* button = w.paletteChild("cmdKao(2)");
        QTest::mousePress(button, Qt::LeftButton);
        QVERIFY(!w.main->isDragHandleVisible());
        QCOMPARE(w.editor.currentKao(), kSmile);
        QCOMPARE(w.desktop.copies, QStringList{" (^o^) "});
        QCOMPARE(w.palette->windowTitle(), QStringLiteral(" (^o^) "));
        QCOMPARE(button->cursor().shape(), Qt::BitmapCursor);
        QTest::mouseRelease(button, Qt::LeftButton);
        QCOMPARE(w.desktop.pastes, 1);
        QVERIFY(w.main->isDragHandleVisible());
        QCOMPARE(button->cursor().shape(), Qt::ArrowCursor);
    }

    // A click (press and release over the palette) with a title prefix sends the face into
    // the user's editor; anything else pastes at the pointer, as a drag always has.
    void aReleaseSendsTheFace_data() {
        QTest::addColumn<QString>("editer");
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("overPalette");
        QTest::addColumn<int>("atPointer");
        QTest::addColumn<QStringList>("intoTitled");
        const QString avalon = QStringLiteral("c:\\avalon");
        QTest::newRow("click with a prefix: into the editor")
            << avalon << 2 << true << 0 << QStringList{avalon};
        QTest::newRow("drag with a prefix: at the pointer")
            << avalon << 2 << false << 1 << QStringList{};
        QTest::newRow("click without a prefix: at the pointer")
            << QString() << 2 << true << 1 << QStringList{};
        QTest::newRow("click on an empty slot: nothing new for the editor")
            << avalon << 3 << true << 1 << QStringList{};
    }
    void aReleaseSendsTheFace() {
        QFETCH(QString, editer);
        QFETCH(int, slot);
        QFETCH(bool, overPalette);
        QFETCH(int, atPointer);
        QFETCH(QStringList, intoTitled);
        fixture::Windows w;
        w.pasteTarget->setPrefix(editer);
        w.palette->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.palette.get()));
        w.setSlot(2, kSmile);
        QWidget* button = w.paletteChild(QStringLiteral("cmdKao(%1)").arg(slot));
        QTest::mousePress(button, Qt::LeftButton);
        const QPoint at = overPalette ? button->rect().center() : QPoint(5000, 5000);
        QTest::mouseRelease(button, Qt::LeftButton, {}, at);
        QCOMPARE(w.desktop.pastes, atPointer);
        QCOMPARE(w.desktop.titledPastes, intoTitled);
        if (!intoTitled.isEmpty()) QCOMPARE(w.desktop.copiesBeforeTitledPaste, 1);
        QVERIFY(w.main->isDragHandleVisible());
        QCOMPARE(button->cursor().shape(), Qt::ArrowCursor);
    }

    // What a click into the editor ends with, in the palette's title and the bell, on a first
    // and a second click; the copy in between shows the face again.
    void aClickIntoTheEditorTellsWhatHappened_data() {
        QTest::addColumn<desktop::TitledPaste>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QString>("secondTitle");
        const QString face = QStringLiteral(" (^o^) ");
        const QString unsupported =
            QStringLiteral("このデスクトップでは貼付け先のウィンドウを探せません");
        QTest::newRow("pasted: the face") << desktop::TitledPaste::Pasted << face << 0 << face;
        const QString notFound = QStringLiteral("「c:\\avalon」で始まるウィンドウが見つかりません");
        const QString notDelivered =
            QStringLiteral("「c:\\avalon」のウィンドウに貼り付けられませんでした");
        QTest::newRow("no such window: every time")
            << desktop::TitledPaste::NotFound << notFound << 1 << notFound;
        QTest::newRow("found, keys not delivered: every time")
            << desktop::TitledPaste::NotDelivered << notDelivered << 1 << notDelivered;
        QTest::newRow("desktop without title search: said once")
            << desktop::TitledPaste::Unsupported << unsupported << 0 << face;
    }
    void aClickIntoTheEditorTellsWhatHappened() {
        QFETCH(desktop::TitledPaste, answer);
        QFETCH(QString, title);
        QFETCH(int, beeps);
        QFETCH(QString, secondTitle);
        fixture::Windows w;
        w.pasteTarget->setPrefix(QStringLiteral("c:\\avalon"));
        w.desktop.titledAnswer = answer;
        w.palette->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.palette.get()));
        w.setSlot(2, kSmile);
        QWidget* button = w.paletteChild("cmdKao(2)");
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(w.palette->windowTitle(), title);
        QCOMPARE(w.desktop.beeps, beeps);
        QTest::mousePress(button, Qt::LeftButton);
        QCOMPARE(w.palette->windowTitle(), QStringLiteral(" (^o^) "));
        QTest::mouseRelease(button, Qt::LeftButton);
        QCOMPARE(w.palette->windowTitle(), secondTitle);
        QCOMPARE(w.desktop.titledPastes.size(), 2);
        QCOMPARE(w.desktop.beeps, beeps * 2);
    }

    void rightPressOpensTheSlotPopup() {
        fixture::Windows w;
        w.main->show();
        w.palette->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.palette.get()));
        w.setSlot(7, kSmile);
        w.editor.setKao(kao::Kao{});
        QTest::mousePress(w.paletteChild("cmdKao(7)"), Qt::RightButton);
        QTRY_VERIFY(w.main->buttonMenu()->isVisible());
        QCOMPARE(w.kaoSlots.popSlot(), 7);
        QCOMPARE(w.editor.currentKao(), kao::Kao{});
        QVERIFY(w.main->isDragHandleVisible());
        // The popup takes the release; it still pastes, once.
        QTest::mouseRelease(w.main->buttonMenu(), Qt::RightButton, {}, QPoint(2, 2));
        QCOMPARE(w.desktop.pastes, 1);
        QTest::mouseRelease(w.main->buttonMenu(), Qt::RightButton, {}, QPoint(2, 2));
        QCOMPARE(w.desktop.pastes, 1);
        w.main->buttonMenu()->hide();
    }

    void theUsersCloseAsksForTheShutdown() {
        fixture::Windows w;
        w.palette->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.palette.get()));
        w.paletteAction("mnuPopClm(2)")->trigger();
        QSignalSpy shutdown(w.palette.get(), &windows::RemotePalette::shutdownRequested);
        QSignalSpy refused(w.palette.get(), &windows::RemotePalette::closeRefused);
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        // Through event() itself: sendEvent() would clear the spontaneous flag.
        static_cast<QObject*>(w.palette.get())->event(&close);
        QCOMPARE(shutdown.count(), 1);
        QCOMPARE(refused.count(), 0);
        QVERIFY(!close.isAccepted());
        QCOMPARE(w.store->read(Area::Picoran, keys::kFormRCon, keys::kClm, ""), "2");
        QCOMPARE(w.store->read(Area::Picoran, keys::kFormRCon, keys::kFont, ""), "10");
        QCOMPARE(w.store->read(Area::Picoran, keys::kFormRCon, keys::kPos, ""), "False");
        QCOMPARE(w.store->read(Area::Picoran, keys::kFormRCon, keys::kMMain, ""), "False");
        w.paletteAction("mnuClose")->trigger();
        QCOMPARE(shutdown.count(), 2);
    }

    void anyOtherCloseIsRefused() {
        fixture::Windows w;
        w.views->showBoth();
        w.paletteAction("mnuPopTop")->trigger();
        QSignalSpy shutdown(w.palette.get(), &windows::RemotePalette::shutdownRequested);
        QVERIFY(!w.palette->close());
        QCOMPARE(shutdown.count(), 0);
        QCOMPARE(w.store->read(Area::Picoran, keys::kFormRCon, keys::kPos, ""), "True");
        QVERIFY(!w.palette->isVisible());
        QVERIFY(w.main->isVisible());
        QVERIFY(!w.main->isCompact());
        QVERIFY(!w.mainAction("mnuRCon")->isChecked());
        QVERIFY(!w.paletteAction("mnuPopTop")->isChecked());
        QVERIFY(!w.palette->tmrTop()->isActive());
    }

    // The palette grows where it stands; the user must still reach its title bar and close
    // box. Its stored place changes only when it closes.
    void staysOnTheScreenWhenItGrows_data() {
        QTest::addColumn<QString>("growth");
        QTest::newRow("8 x 2 layout") << "mnuPopClm(8)";
        QTest::newRow("14 pt") << "MnuPopFont(14)";
        QTest::newRow("bulk load of long faces") << "bulk load";
    }
    void staysOnTheScreenWhenItGrows() {
        QFETCH(QString, growth);
        fixture::Windows w;
        w.store->writeTwips(Area::Picoran, keys::kFormRCon, keys::kLeft, 0);
        w.setSlot(0, kSleep);
        w.palette->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.palette.get()));
        const QRect screen = w.palette->screen()->availableGeometry();
        // The user puts it against the right edge.
        w.palette->move(screen.right() - w.palette->frameGeometry().width() - 4, 100);
        QTRY_VERIFY(screen.contains(w.palette->frameGeometry()));
        const int before = w.palette->frameGeometry().width();
        if (growth == "bulk load") {
            std::array<kao::Kao, kao::kSlots> faces;
            faces.fill({"", "(", "´", "･", "ω", "･", "`", ")ﾉｼ ～♪"});
            w.kaoSlots.replaceAll(faces);
        } else {
            w.paletteAction(growth)->trigger();
        }
        QVERIFY(w.palette->frameGeometry().width() > before + 50);
        QTRY_VERIFY(screen.contains(w.palette->frameGeometry()));
        QCOMPARE(w.store->read(Area::Picoran, keys::kFormRCon, keys::kLeft, {}), "0");
    }

    // A face file whose items are thousands of characters long made a window wider than any
    // screen (and than X11 allows).
    void aCaptionWiderThanTheScreenIsElided() {
        fixture::Windows w;
        const QString huge(2040, QChar(u'ω'));
        const kao::Kao long3{"", "(", huge, "", "", "", ")", ""};
        std::array<kao::Kao, kao::kSlots> faces;
        faces[3] = long3;
        faces[4] = kSmile;
        w.kaoSlots.replaceAll(faces);
        letThePaletteLayOut(*w.palette);
        w.palette->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.palette.get()));
        const QRect screen = w.palette->screen()->availableGeometry();
        QTRY_VERIFY(screen.contains(w.palette->frameGeometry()));
        auto* button = w.paletteChild<QPushButton>(QStringLiteral("cmdKao(3)"));
        QVERIFY(button->text().endsWith(QChar(0x2026)));
        QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) < button->width());
        // Only the display is shortened: the caption and the other buttons stay whole.
        QCOMPARE(w.palette->caption(3), "(" + huge + ")");
        QCOMPARE(w.paletteChild<QPushButton>(QStringLiteral("cmdKao(4)"))->text(), "(^o^)");
        // Back to short captions, nothing is elided any more.
        faces[3] = kSmile;
        w.kaoSlots.replaceAll(faces);
        QCOMPARE(button->text(), "(^o^)");
    }

    // The narrowest layout and type left only Qt's extension button of the menu bar.
    void theMenuStaysReachableWhenNarrow() {
        fixture::Windows w;
        w.setSlot(0, kSmile);
        letThePaletteLayOut(*w.palette);
        w.paletteAction("mnuPopClm(1)")->trigger();
        w.paletteAction("MnuPopFont(6)")->trigger();
        w.palette->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.palette.get()));
        QMenuBar* bar = w.palette->menuBar();
        QAction* menu = w.paletteChild<QMenu>("mnuPop")->menuAction();
        QTRY_VERIFY(bar->rect().contains(bar->actionGeometry(menu)));
        auto* extension = bar->findChild<QWidget*>(QStringLiteral("qt_menubar_ext_button"));
        QVERIFY(!extension || !extension->isVisible());
        // The buttons keep their size; the extra width is left beside them.
        QCOMPARE(w.paletteChild("cmdKao(0)")->width(), px(w.palette->btnWidth()));
    }

    // Without a stored place, the default comes from the measured window, not the empty one:
    // when it is first shown, and when it is stored by a run that never showed it.
    void theFirstDefaultPlaceFollowsTheMeasuredSize_data() {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown") << true;
        QTest::newRow("never shown, stored") << false;
    }
    void theFirstDefaultPlaceFollowsTheMeasuredSize() {
        QFETCH(bool, shown);
        fixture::Windows w;
        w.setSlot(0, kSleep);
        const auto* init = w.palette->findChild<QTimer*>(QStringLiteral("tmrInit"));
        QTRY_VERIFY(!init->isActive());
        if (shown) {
            w.palette->show();
        } else {
            w.palette->storeOptions();
        }
        QVERIFY(w.palette->width() > 200);
        const QSize free = w.palette->screen()->geometry().size() - windows::outerSize(*w.palette);
        const QPoint expected(px(free.width() * 15 / 3.0), px(free.height() * 15 / 3.0));
        QCOMPARE(w.palette->pos(), expected);
        if (!shown) {
            QCOMPARE(w.store->read(Area::Picoran, keys::kFormRCon, keys::kLeft, {}),
                     QString::number(windows::twips(expected.x())));
            QCOMPARE(w.store->read(Area::Picoran, keys::kFormRCon, keys::kTop, {}),
                     QString::number(windows::twips(expected.y())));
        }
    }
};

FIXTURE_TEST_MAIN(TestRemotePalette)
#include "tst_remotepalette.moc"

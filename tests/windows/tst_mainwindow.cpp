// SPDX-License-Identifier: MIT
#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include "windows/kit/prompts.h"
#include "windows/kit/twips.h"
#include "windows/quietgrabs.h"
#include "windows/unnamedcontrols.h"
#include "windows/windowfixture.h"

using namespace Qt::StringLiterals;
using windows::px;
using windows::twipsRect;

namespace {

const kao::Kao kSmile{"", "(", "^", "o", "^", "", ")", ""};
const kao::Kao kCry{"", "(", ";", "_", ";", "", ")", ""};

QRect placeInClient(const QWidget* widget, const QWidget* client) {
    return QRect(widget->mapTo(client, QPoint(0, 0)), widget->size());
}

void closePopups() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu*>(w)) w->hide();
}

}  // namespace

class TestMainWindow final : public QObject {
    Q_OBJECT
  private slots:
    void cleanup() { closePopups(); }

    void controlsStandWhereTheyBelong_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<QString>("caption");
        QTest::newRow("left ornament box") << "cboBuhin(0)" << QRect(120, 540, 1395, 315) << "";
        QTest::newRow("mouth box") << "cboBuhin(3)" << QRect(3180, 540, 675, 315) << "";
        QTest::newRow("right ornament box") << "cboBuhin(7)" << QRect(6300, 540, 1395, 315) << "";
        QTest::newRow("first indicator") << "lblIndi(0)" << QRect(120, 900, 1095, 195) << "＼";
        QTest::newRow("mouth indicator") << "lblIndi(3)" << QRect(3240, 900, 315, 195) << "､";
        QTest::newRow("last indicator") << "lblIndi(7)" << QRect(6300, 900, 1095, 195) << "／";
        QTest::newRow("main button") << "cmdMain" << QRect(2640, 0, 1275, 315) << "メイン画面(&M)";
        QTest::newRow("end button") << "cmdEnd" << QRect(6420, 0, 1275, 315) << "終了(&X)";
        QTest::newRow("composed face") << "txtGousei" << QRect(540, 1260, 3375, 375) << "";
        QTest::newRow("drag handle") << "imgDrag" << QRect(0, 1200, 480, 480) << "";
        QTest::newRow("random button")
            << "cmdRan" << QRect(6420, 1260, 1275, 315) << "ランダム(&R)";
        QTest::newRow("banner") << "Label2" << QRect(180, 1740, 7395, 435) << "W  A  N  T  E  D";
        QTest::newRow("hatch") << "Shape1" << QRect(0, 1740, 7875, 1815) << "";
        QTest::newRow("face 0, top left") << "cmdKao(0)" << QRect(180, 2220, 1875, 315) << "";
        QTest::newRow("face 5, second column") << "cmdKao(5)" << QRect(2040, 2520, 1875, 315) << "";
        QTest::newRow("face 15, bottom right")
            << "cmdKao(15)" << QRect(5760, 3120, 1875, 315) << "";
    }
    void controlsStandWhereTheyBelong() {
        QFETCH(QString, name);
        QFETCH(QRect, twips);
        QFETCH(QString, caption);
        fixture::Windows w;
        QWidget* control = w.mainChild(name);
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(placeInClient(control, w.main->centralWidget()),
                 twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
        if (auto* label = qobject_cast<QLabel*>(control)) QCOMPARE(label->text(), caption);
        if (auto* button = qobject_cast<QPushButton*>(control)) QCOMPARE(button->text(), caption);
    }

    // A screen reader names each control: its own text, or a name given for it.
    void everyControlHasAName() {
        fixture::Windows w;
        w.main->show();
        w.palette->show();
        w.dialogs->showFile(windows::FileCommand::Open);
        w.dialogs->showPartsEditor();
        w.dialogs->showAbout();
        int windowsSeen = 0;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || qobject_cast<QMenu*>(window)) continue;
            ++windowsSeen;
            const QStringList unnamed = testing::unnamedControls(window);
            QVERIFY2(unnamed.isEmpty(),
                     qPrintable(window->objectName() + u": "_s + unnamed.join(u" "_s)));
        }
        QCOMPARE(windowsSeen, 5);
        for (QWidget* window : QApplication::topLevelWidgets()) window->close();
    }

    void fontsCarryJapaneseGlyphs() {
        fixture::Windows w;
        const QFontMetrics boxes(w.mainChild("cboBuhin(0)")->font());
        QVERIFY(boxes.inFont(QChar(u'＼')));
        QVERIFY(w.mainChild("cboBuhin(0)")->font().bold());
        QCOMPARE(w.mainChild("Label2")->font().pointSizeF(), 26.25);
        QCOMPARE(w.mainChild("cmdKao(3)")->font().pointSizeF(), 9.75);
    }

    void menusHaveTheirCaptionsAndMarks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("shortcut");
        QTest::newRow("new") << "mnuNew"
                             << "新規作成(&N)..." << false << true << "";
        QTest::newRow("partial save") << "mnuPartSave"
                                      << "一部保存(&P)..." << false << true << "";
        QTest::newRow("end") << "mnuEnd"
                             << "ピコラン顔文字の終了(&X)" << false << true << "";
        QTest::newRow("copy") << "mnuCopy"
                              << "コピー(&C)" << false << true << "Ctrl+C";
        QTest::newRow("undo") << "mnuUndo"
                              << "顔文字を元に戻す(&Z)" << false << false << "Ctrl+Z";
        QTest::newRow("random") << "mnuRnd"
                                << "ランダム(&R)" << false << true << "";
        QTest::newRow("parts") << "mnuPartS"
                               << "部品編集(&P)..." << false << true << "";
        QTest::newRow("main") << "mnuMain"
                              << "メイン画面(非)表示(&M)" << false << true << "";
        QTest::newRow("palette") << "mnuRCon"
                                 << "リモコン表示(&R)..." << true << true << "";
        QTest::newRow("cheeks") << "mnuMimi"
                                << "頬　左右連動(&H)" << true << true << "";
        QTest::newRow("eyes") << "mnuMe"
                              << "目　左右連動(&E)" << true << true << "";
        QTest::newRow("tidy") << "mnuSeiri"
                              << "頬 目 以外 整理機能(&S)" << true << true << "";
        QTest::newRow("paste target") << "mnuAutoPast"
                                      << "自動貼付け(&A)" << false << true << "";
        QTest::newRow("help") << "mnuDoc"
                              << "トピックの検索(&H)" << false << true << "";
        QTest::newRow("about") << "mnuVer"
                               << "バーション情報(&A)" << false << true << "";
        QTest::newRow("write slot") << "MnuPopBtnWrt"
                                    << "編集中の顔文字をここに書き込み" << false << true << "";
        QTest::newRow("clear slot") << "MnuPopBtnClr"
                                    << "このボタンの内容を消す" << false << true << "";
    }
    void menusHaveTheirCaptionsAndMarks() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, checked);
        QFETCH(bool, enabled);
        QFETCH(QString, shortcut);
        fixture::Windows w;
        QAction* action = w.mainAction(name);
        QVERIFY2(action, qPrintable(name));
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->isChecked(), checked);
        QCOMPARE(action->isEnabled(), enabled);
        QCOMPARE(action->shortcut().toString(), shortcut);
    }

    void menuBarHoldsFourMenusAndNotTheButtonPopup() {
        fixture::Windows w;
        QStringList titles;
        for (QAction* a : w.main->menuBar()->actions()) titles << a->text();
        QCOMPARE(titles, (QStringList{"ファイル(&F)", "編集(&E)", "ツール(&T)", "ヘルプ(&H)"}));
        QCOMPARE(w.main->buttonMenu()->title(), QStringLiteral("ボタン"));
    }

    void fullAndCompactHeights() {
        fixture::Windows w;
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        QWidget* client = w.main->centralWidget();
        QCOMPARE(client->size(), QSize(px(7845), px(3540)));
        w.main->setCompact(true);
        QTRY_COMPARE(client->size(), QSize(px(7845), px(1595)));
        QVERIFY(!w.mainChild("cmdKao(0)")->visibleRegion().intersects(client->rect()));
        w.main->setCompact(false);
        QTRY_COMPARE(client->size(), QSize(px(7845), px(3540)));
        QCOMPARE(w.main->minimumSize(), w.main->maximumSize());
        QVERIFY(!(w.main->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(w.main->windowFlags() & Qt::WindowMinimizeButtonHint);
    }

    void typingRecomposesTheFace() {
        fixture::Windows w;
        auto* eye = w.mainChild<QComboBox>("cboBuhin(2)");
        QTest::keyClicks(eye, "^");
        QCOMPARE(w.editor.text(2), QStringLiteral("^"));
        QCOMPARE(w.mainChild<QLineEdit>("txtGousei")->text(), QStringLiteral(" ^ "));
        w.editor.setKao(kSmile);
        QCOMPARE(w.mainChild<QComboBox>("cboBuhin(3)")->currentText(), QStringLiteral("o"));
        QCOMPARE(w.mainChild<QLineEdit>("txtGousei")->text(), QStringLiteral(" (^o^) "));
    }

    // Start-up holds the boxes while it loads and passes the slots through the editor; once
    // released they must show exactly what they would have shown following every change.
    void heldBoxesEndAsIfTheyHadFollowed_data() {
        QTest::addColumn<int>("script");
        QTest::newRow("lists, then faces passing through") << 0;
        QTest::newRow("an entry chosen, then typed over") << 1;
        QTest::newRow("an entry chosen, then the undo face") << 2;
        QTest::newRow("a list emptied") << 3;
    }
    void heldBoxesEndAsIfTheyHadFollowed() {
        QFETCH(int, script);
        auto run = [script](fixture::Windows& w) {
            w.editor.setEntries(1, {"(", "ﾍ(", "p("});
            w.editor.setEntries(6, {")", "ﾍ)", ")q"});
            w.editor.setEntryRange(3, 0, {"o", "_", "ω"});
            w.editor.setKao(kSmile);
            w.editor.setKao(kCry);
            if (script == 1 || script == 2) w.editor.select(1, 2);
            if (script == 1) w.editor.setText(1, "q");
            if (script == 3) w.editor.setEntries(3, {});
            w.editor.restoreUndo();
        };
        fixture::Windows following, held;
        run(following);
        held.main->holdMirroring(true);
        run(held);
        held.main->holdMirroring(false);
        for (int c = 0; c < kao::kColumns; ++c) {
            const QString name = QStringLiteral("cboBuhin(%1)").arg(c);
            auto* expected = following.mainChild<QComboBox>(name);
            auto* box = held.mainChild<QComboBox>(name);
            QStringList expectedItems, items;
            for (int i = 0; i < expected->count(); ++i) expectedItems << expected->itemText(i);
            for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
            QCOMPARE(items, expectedItems);
            QCOMPARE(box->currentIndex(), expected->currentIndex());
            QCOMPARE(box->lineEdit()->text(), expected->lineEdit()->text());
        }
        QCOMPARE(held.mainChild<QLineEdit>("txtGousei")->text(),
                 following.mainChild<QLineEdit>("txtGousei")->text());
    }

    void choosingAnEntryCarriesTheLinkage() {
        fixture::Windows w;
        const QStringList cheeksLeft{"(", "ﾍ(", "=", "p("}, cheeksRight{")", "ﾍ)", "=", ")q"};
        w.editor.setEntries(1, cheeksLeft);
        w.editor.setEntries(6, cheeksRight);
        auto* left = w.mainChild<QComboBox>("cboBuhin(1)");
        QCOMPARE(left->count(), 4);
        emit left->activated(3);
        QCOMPARE(w.editor.text(6), QStringLiteral(")q"));
        QCOMPARE(w.mainChild<QComboBox>("cboBuhin(6)")->currentText(), QStringLiteral(")q"));
        QCOMPARE(w.mainChild<QLineEdit>("txtGousei")->text(), QStringLiteral(" p()q "));
        // Without the linkage the other side stays.
        w.mainAction("mnuMimi")->trigger();
        QVERIFY(!w.editor.cheekLinkage());
        emit left->activated(1);
        QCOMPARE(w.editor.text(6), QStringLiteral(")q"));
    }

    void droppingTheListDownShowsTheTidiedList() {
        fixture::Windows w;
        w.editor.setEntries(0, {"a", "b", "c"});
        w.editor.setText(0, "c");
        const QStringList before = w.editor.list(0).entries();
        auto* box = w.mainChild<QComboBox>("cboBuhin(0)");
        box->showPopup();
        QStringList shown;
        for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
        QVERIFY(w.editor.list(0).entries() != before);
        QCOMPARE(shown, w.editor.list(0).entries());
        QCOMPARE(box->currentText(), QStringLiteral("c"));
        box->hidePopup();
    }

    // The narrow middle boxes (45 px) cut long entries to "…", and the rows cut the top of
    // "~" in the fallback font.
    void theDroppedListShowsWholeEntries() {
        fixture::Windows w;
        const QStringList entries{"~", "ωab", "ωωωωωωωωωω", "^"};
        w.editor.setEntries(2, entries);
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        auto* box = w.mainChild<QComboBox>("cboBuhin(2)");
        box->showPopup();
        QAbstractItemView* list = box->view();
        QTRY_VERIFY(list->isVisible());
        const QFontMetrics metrics(list->font());
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QString text = list->model()->index(row, 0).data().toString();
            const QRect rect = list->visualRect(list->model()->index(row, 0));
            QVERIFY2(rect.height() >= metrics.height() + 4, qPrintable(text));
            // As wide as the style needs for the widest row.
            QVERIFY2(list->viewport()->width() >= list->sizeHintForColumn(0), qPrintable(text));
        }
        box->hidePopup();
    }

    // A part box is made editable its own way (no completer is built for it); it must end
    // as an ordinary editable box does, down to its dropped list.
    void aPartBoxIsAnOrdinaryEditableBox() {
        fixture::Windows w;
        const QStringList entries{"~", "ωab", "ωωωωωωωωωω", "^"};
        w.editor.setEntries(2, entries);
        auto* box = w.mainChild<QComboBox>("cboBuhin(2)");
        QComboBox ordinary(box->parentWidget());
        ordinary.setFont(box->font());
        ordinary.setGeometry(box->geometry());
        ordinary.setEditable(true);
        ordinary.setCompleter(nullptr);
        ordinary.addItems(entries);
        QVERIFY(box->isEditable());
        QCOMPARE(box->completer(), nullptr);
        QVERIFY(box->lineEdit()->findChildren<QCompleter*>().isEmpty());
        QCOMPARE(box->focusPolicy(), ordinary.focusPolicy());
        QCOMPARE(box->lineEdit()->hasFrame(), ordinary.lineEdit()->hasFrame());
        QCOMPARE(box->lineEdit()->geometry(), ordinary.lineEdit()->geometry());
        QCOMPARE(box->view()->verticalScrollBarPolicy(),
                 ordinary.view()->verticalScrollBarPolicy());
        // The list's rows: the style's for an editable box (a menu's rows are wider).
        QCOMPARE(box->view()->sizeHintForColumn(0), ordinary.view()->sizeHintForColumn(0));
        QWidget* frame = box->view()->parentWidget();
        QWidget* ordinaryFrame = ordinary.view()->parentWidget();
        QCOMPARE(frame->layout()->contentsMargins(), ordinaryFrame->layout()->contentsMargins());
        QCOMPARE(qobject_cast<QFrame*>(frame)->frameStyle(),
                 qobject_cast<QFrame*>(ordinaryFrame)->frameStyle());
    }

    void enterInAPartBoxAsksForThePartsEditor() {
        fixture::Windows w;
        QSignalSpy spy(&w.editor, &kao::FaceEditor::partsEditorRequested);
        QTest::keyClick(w.mainChild("cboBuhin(4)"), Qt::Key_Return);
        QCOMPARE(spy.count(), 1);
        QTest::keyClick(w.mainChild("cboBuhin(4)"), Qt::Key_A);
        QCOMPARE(spy.count(), 1);
    }

    void focusFollowsTheColumnOnlyInTheActiveMainWindow() {
        fixture::Windows w;
        w.main->show();
        w.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.main.get()));
        w.mainChild("cboBuhin(5)")->setFocus();
        QTRY_COMPARE(w.editor.curColumn(), 5);
    }

    void pastedControlCharsAreRefused_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("pasted");
        QTest::newRow("a tab into a part box") << "cboBuhin(3)" << u"\t^o^\t"_s;
        QTest::newRow("a line break into a part box") << "cboBuhin(0)" << u"＼\n"_s;
        QTest::newRow("a tab into the composed face") << "txtGousei" << u"(\t^o^)"_s;
    }
    // Refused where it is pasted, with a word of why: the box keeps what it showed.
    void pastedControlCharsAreRefused() {
        QFETCH(QString, box);
        QFETCH(QString, pasted);
        fixture::Windows w;
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        w.editor.setKao(kSmile);
        QWidget* widget = w.mainChild(box);
        auto* field = qobject_cast<QLineEdit*>(widget);
        if (!field) field = qobject_cast<QComboBox*>(widget)->lineEdit();
        const QString shown = field->text();
        const kao::Kao kao = w.editor.currentKao();
        const QString composed = w.editor.gousei();
        QGuiApplication::clipboard()->setText(pasted);
        field->paste();
        QCOMPARE(field->text(), shown);
        QCOMPARE(w.editor.currentKao(), kao);
        QCOMPARE(w.editor.gousei(), composed);
        QCOMPARE(w.desktop.beeps, 1);
        QTRY_COMPARE(QToolTip::text(), windows::controlCharsRefusedText());
        // Text without them is taken as ever.
        QGuiApplication::clipboard()->setText(u"ω"_s);
        field->selectAll();
        field->paste();
        QCOMPARE(field->text(), u"ω"_s);
        QCOMPARE(w.desktop.beeps, 1);
    }

    void copyRefusesTheEmptyFace() {
        fixture::Windows w;
        w.editor.setKao(kao::Kao{});
        QTest::mouseClick(w.mainChild("cmdCopy"), Qt::LeftButton);
        QCOMPARE(w.desktop.beeps, 1);
        QVERIFY(w.desktop.copies.isEmpty());
        QVERIFY(!w.editor.isCopied());
    }

    void copyGreysTheFaceUntilItChanges() {
        fixture::Windows w;
        auto* gousei = w.mainChild<QLineEdit>("txtGousei");
        const QColor white = gousei->palette().color(QPalette::Base);
        w.editor.setKao(kSmile);
        QTest::mouseClick(w.mainChild("cmdCopy"), Qt::LeftButton);
        QCOMPARE(w.desktop.copies, QStringList{" (^o^) "});
        QCOMPARE(gousei->palette().color(QPalette::Base),
                 w.main->palette().color(QPalette::Button));
        QCOMPARE(w.palette->windowTitle(), QStringLiteral(" (^o^) "));
        QTest::keyClicks(gousei, "x");
        QCOMPARE(gousei->palette().color(QPalette::Base), white);
    }

    void ctrlCInAPartBoxCopiesTheFace() {
        fixture::Windows w;
        w.main->show();
        w.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.main.get()));
        w.editor.setKao(kSmile);
        QWidget* box = w.mainChild("cboBuhin(1)");
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(w.desktop.copies, QStringList{" (^o^) "});
    }

    void undoRestoresTheFaceBeforeAPick() {
        fixture::Windows w;
        w.main->show();
        w.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.main.get()));
        w.setSlot(2, kCry);
        w.editor.setKao(kSmile);
        QAction* undo = w.mainAction("mnuUndo");
        QVERIFY(!undo->isEnabled());
        QTest::mousePress(w.mainChild("cmdKao(2)"), Qt::LeftButton);
        QTest::mouseRelease(w.mainChild("cmdKao(2)"), Qt::LeftButton);
        QCOMPARE(w.editor.currentKao(), kCry);
        QVERIFY(undo->isEnabled());
        w.mainChild("cboBuhin(0)")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.editor.currentKao(), kSmile);
        QVERIFY(!undo->isEnabled());
        // The button works while the menu item is disabled.
        w.editor.setKao(kCry);
        QTest::mouseClick(w.mainChild("cmdUndo"), Qt::LeftButton);
        QCOMPARE(w.editor.currentKao(), kSmile);
    }

    void pressingAFaceButton_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("picks");
        QTest::addColumn<bool>("popup");
        QTest::newRow("left picks and copies") << Qt::LeftButton << true << false;
        QTest::newRow("right opens the slot popup") << Qt::RightButton << false << true;
        QTest::newRow("middle only refreshes undo") << Qt::MiddleButton << false << false;
    }
    void pressingAFaceButton() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, picks);
        QFETCH(bool, popup);
        fixture::Windows w;
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        w.setSlot(6, kCry);
        w.editor.setKao(kSmile);
        QTest::mousePress(w.mainChild("cmdKao(6)"), button);
        QCOMPARE(w.editor.currentKao(), picks ? kCry : kSmile);
        QCOMPARE(w.desktop.copies, picks ? QStringList{" (;_;) "} : QStringList{});
        QVERIFY(w.editor.undoEnabled());
        QCOMPARE(w.editor.lastKao(), kSmile);
        QCOMPARE(w.main->buttonMenu()->isVisible(), popup);
        if (popup) QCOMPARE(w.kaoSlots.popSlot(), 6);
        QTest::mouseRelease(w.mainChild("cmdKao(6)"), button);
    }

    void writingAndClearingASlotWithUndo() {
        fixture::Windows w;
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        w.setSlot(5, kCry);
        w.editor.setKao(kSmile);
        QTest::mousePress(w.mainChild("cmdKao(5)"), Qt::RightButton);
        QTRY_VERIFY(w.main->buttonMenu()->isVisible());
        w.mainAction("MnuPopBtnWrt")->trigger();
        QCOMPARE(w.kaoSlots.slot(5), kSmile);
        QCOMPARE(w.mainChild<QPushButton>("cmdKao(5)")->text(), QStringLiteral("(^o^)"));
        QCOMPARE(w.palette->caption(5), QStringLiteral("(^o^)"));
        QTest::mouseClick(w.mainChild("cmdUndo"), Qt::LeftButton);
        QCOMPARE(w.editor.currentKao(), kCry);
        QCOMPARE(w.kaoSlots.slot(5), kSmile);

        QTest::mousePress(w.mainChild("cmdKao(5)"), Qt::RightButton);
        w.mainAction("MnuPopBtnClr")->trigger();
        QCOMPARE(w.kaoSlots.slot(5), kao::Kao{});
        QCOMPARE(w.mainChild<QPushButton>("cmdKao(5)")->text(), QString());
        QCOMPARE(w.palette->caption(5), QString());
        QCOMPARE(w.mainChild<QLineEdit>("txtGousei")->text(), QStringLiteral("  "));
        QTest::mouseClick(w.mainChild("cmdUndo"), Qt::LeftButton);
        QCOMPARE(w.editor.currentKao(), kSmile);
    }

    void pasteTargetPrompt_data() {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("checked");
        QTest::newRow("a title prefix")
            << std::optional<QString>("c:\\avalon") << "c:\\avalon" << true;
        QTest::newRow("cancel turns it off") << std::optional<QString>() << "" << false;
        QTest::newRow("an empty answer turns it off") << std::optional<QString>("") << "" << false;
    }
    void pasteTargetPrompt() {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, stored);
        QFETCH(bool, checked);
        fixture::Windows w;
        using store::Area;
        namespace keys = store::keys;
        w.store->write(Area::Picoran, keys::kFormMain, keys::kEditer, "Before");
        w.prompts.inputAnswer = answer;
        w.mainAction("mnuAutoPast")->trigger();
        QCOMPARE(w.prompts.calls.size(), 1);
        const auto& call = w.prompts.calls.first();
        QCOMPARE(call.text,
                 QStringLiteral("　貼付け先を認識するため、お使いのエディターのタイトルバーに表示さ"
                                "ている文字の、初めから数文字を入力ください。通常は、通信ソフトのパ"
                                "ス名「c:\\avalon」等です。キャンセルボタンを押すと、この機能は停止"
                                "します。"));
        QCOMPARE(call.title, kao::appTitle());
        QCOMPARE(call.proposed, QStringLiteral("Before"));
        QCOMPARE(w.store->read(Area::Picoran, keys::kFormMain, keys::kEditer, "missing"), stored);
        QCOMPARE(w.mainAction("mnuAutoPast")->isChecked(), checked);
    }

    void rightReleaseOverTheBackgroundShowsHelp_data() {
        QTest::addColumn<QString>("over");
        QTest::addColumn<bool>("shown");
        QTest::newRow("bare background") << "client" << true;
        QTest::newRow("the hatch") << "Shape1" << true;
        QTest::newRow("an indicator label") << "lblIndi(0)" << false;
        QTest::newRow("a strip") << "Picture2" << false;
    }
    void rightReleaseOverTheBackgroundShowsHelp() {
        QFETCH(QString, over);
        QFETCH(bool, shown);
        fixture::Windows w;
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        QWidget* client = w.main->centralWidget();
        // Shape1 lets the mouse through; aim at a spot of it the banner and buttons leave bare.
        const QPoint at = over == "client"   ? QPoint(px(30), px(200))
                          : over == "Shape1" ? QPoint(px(60), px(3450))
                                             : w.mainChild(over)->geometry().center();
        QWidget* target = over == "Shape1" || over == "client" ? client : w.mainChild(over);
        const QPoint local = target == client ? at : target->rect().center();
        QTest::mousePress(target, Qt::RightButton, {}, local);
        QTest::mouseRelease(target, Qt::RightButton, {}, local);
        QCOMPARE(w.main->helpMenu()->isVisible(), shown);
        QTest::mouseRelease(client, Qt::LeftButton, {}, at);
    }

    void dragHandleCopiesAndPastes() {
        fixture::Windows w;
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        w.editor.setKao(kSmile);
        QWidget* handle = w.mainChild("imgDrag");
        QTest::mousePress(handle, Qt::LeftButton);
        QVERIFY(!w.main->isDragHandleVisible());
        QCOMPARE(w.desktop.copies, QStringList{" (^o^) "});
        QCOMPARE(w.desktop.pastes, 0);
        QTest::mouseRelease(handle, Qt::LeftButton);
        QCOMPARE(w.desktop.pastes, 1);
        QVERIFY(w.main->isDragHandleVisible());
    }

    void quittingAsksForTheShutdown() {
        fixture::Windows w;
        w.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.main.get()));
        QSignalSpy spy(w.main.get(), &windows::MainWindow::shutdownRequested);
        QVERIFY(!w.main->close());
        QVERIFY(w.main->isVisible());
        QTest::mouseClick(w.mainChild("cmdEnd"), Qt::LeftButton);
        w.mainAction("mnuEnd")->trigger();
        QCOMPARE(spy.count(), 3);
    }
};

FIXTURE_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

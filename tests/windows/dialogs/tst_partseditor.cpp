// SPDX-License-Identifier: MIT
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include "store/settings/keys.h"
#include "windows/dialogs/dialogfixture.h"
#include "windows/dialogs/partseditor.h"
#include "windows/kit/prompts.h"

using store::Area;
using testing::DialogFixture;
using windows::PartsEditor;
namespace keys = store::keys;

namespace {

// Each text carries its own column and index, so a value that lands in the wrong place shows up in
// a comparison: entries(3, 16) runs from "c3e0" to "c3e15".
QStringList entries(int column, int count) {
    QStringList out;
    for (int e = 0; e < count; ++e) out << QStringLiteral("c%1e%2").arg(column).arg(e);
    return out;
}

}  // namespace

// Drives the parts editor through key presses and mouse clicks, then checks what reached the face
// editor's lists and the settings store. Qt Test runs the private slots as test functions, with
// init() and cleanup() around each one, so no list contents or windows carry over. Tests call
// openAt() first, because box(), indicator() and type() work on the window it leaves in m_editor.
class TestPartsEditor final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void enterOpensCurrentColumn();
    void switchingStoresEdits();
    void switchingWithoutEdits();
    void clickOnCurrentColumnDoesNothing();
    void reloadDiscardsEdits();
    void shortListGrows();
    void closeKeepsPendingEdits_data();
    void closeKeepsPendingEdits();
    void showingAgainBringsSameWindow();
    void pastedControlCharsAreRefused();

  private:
    PartsEditor* openAt(int column);
    QLineEdit* box(int e) const;
    QLabel* indicator(int k) const;
    void type(int e, const QString& text);

    // A member rather than a local, because the directory is deleted with the object and has to
    // outlast each test's fixture.
    QTemporaryDir m_xdg;
    std::unique_ptr<DialogFixture> m_f;
    // Not owned, and set only by openAt(). The helpers dereference it unchecked, and it is not
    // cleared when the window closes.
    PartsEditor* m_editor = nullptr;
};

void TestPartsEditor::initTestCase() {
    QVERIFY(m_xdg.isValid());
    DialogFixture::initConfigHome(m_xdg);
}

void TestPartsEditor::init() {
    m_f = std::make_unique<DialogFixture>();
    // Twenty entries are more than the editor's sixteen boxes, which lets tests check that the
    // tail of a list survives a write-back.
    for (int c = 0; c < kao::kColumns; ++c) m_f->editor.setEntries(c, entries(c, 20));
    // As the main window does: Enter in a part box asks for the editor.
    connect(&m_f->editor, &kao::FaceEditor::partsEditorRequested, m_f->dialogs.get(),
            &windows::Dialogs::showPartsEditor);
}

void TestPartsEditor::cleanup() {
    m_f.reset();
    DialogFixture::flushDeletes();
}

// Takes the user's route: focus makes the column current, then Enter emits the request that init()
// connected to showPartsEditor().
PartsEditor* TestPartsEditor::openAt(int column) {
    m_f->editor.focusIn(column, true);
    m_f->editor.keyPressed(column, kao::FaceEditor::kEnterKey);
    m_editor = m_f->dialogs->partsEditor();
    return m_editor;
}

QLineEdit* TestPartsEditor::box(int e) const {
    return m_editor->findChild<QLineEdit*>(QStringLiteral("txtData(%1)").arg(e));
}

QLabel* TestPartsEditor::indicator(int k) const {
    return m_editor->findChild<QLabel*>(QStringLiteral("lblIndi(%1)").arg(k));
}

// Sends key events instead of calling setText(), so the change passes through the same input
// handling as a user's typing.
void TestPartsEditor::type(int e, const QString& text) {
    box(e)->selectAll();
    QTest::keyClick(box(e), Qt::Key_Backspace);
    QTest::keyClicks(box(e), text);
}

void TestPartsEditor::enterOpensCurrentColumn() {
    QVERIFY(openAt(3));
    QVERIFY(m_editor->isVisible());
    QCOMPARE(m_editor->objectName(), "frmBuhin");
    QCOMPARE(m_editor->windowTitle(), kao::appTitle() + "　部品編集");
    QVERIFY(!m_f->editor.partsEnabled());
    for (int e = 0; e < kao::kStoredEntries; ++e) QCOMPARE(box(e)->text(), entries(3, 16)[e]);
    const QStringList captions{"＼", "(", "^", "_", "^", ";", ")", "／"};
    for (int k = 0; k < kao::kColumns; ++k) {
        QCOMPARE(indicator(k)->text(), captions[k]);
        QCOMPARE(indicator(k)->backgroundRole(), k == 3 ? QPalette::Base : QPalette::Button);
    }
    QCOMPARE(m_editor->findChild<QPushButton*>("cmdReload")->text(), "やり直し&R)");
    QCOMPARE(m_editor->findChild<QPushButton*>("cmdClose")->text(), "OK(&C)");
    QVERIFY(!m_editor->dirty());
}

void TestPartsEditor::switchingStoresEdits() {
    openAt(3);
    type(2, "edited");
    QVERIFY(m_editor->dirty());
    // Typing changes only the box; the face editor's list keeps its old entry until the column is
    // stored.
    QCOMPARE(m_f->editor.list(3).at(2), "c3e2");
    QTest::mouseClick(indicator(6), Qt::LeftButton);

    QCOMPARE(m_f->editor.list(3).at(2), "edited");
    // Only the first sixteen entries are replaced: the list keeps its size of 20, and entry 16,
    // the first without a box, is untouched.
    QCOMPARE(m_f->editor.list(3).size(), 20);
    QCOMPARE(m_f->editor.list(3).at(16), "c3e16");
    QCOMPARE(m_f->editor.curColumn(), 6);
    QCOMPARE(box(2)->text(), "c6e2");
    QCOMPARE(indicator(6)->backgroundRole(), QPalette::Base);
    QCOMPARE(indicator(3)->backgroundRole(), QPalette::Button);
    QVERIFY(!m_editor->dirty());
    // The part box's own text is left alone.
    QCOMPARE(m_f->editor.text(3), QString());
}

void TestPartsEditor::switchingWithoutEdits() {
    // The column is written back on every switch, edited or not: a list shorter than
    // sixteen entries comes back padded.
    m_f->editor.setEntries(1, {"a", "b"});
    openAt(1);
    QTest::mouseClick(indicator(0), Qt::LeftButton);
    QStringList padded{"a", "b"};
    while (padded.size() < kao::kStoredEntries) padded << QString();
    // Two entries become sixteen, the last fourteen of them empty.
    QCOMPARE(m_f->editor.list(1).entries(), padded);
}

void TestPartsEditor::clickOnCurrentColumnDoesNothing() {
    openAt(4);
    type(0, "pending");
    QTest::mouseClick(indicator(4), Qt::LeftButton);
    // Neither a store nor a reload may happen here: the list still has the old entry, and the box
    // still has the typed one.
    QCOMPARE(m_f->editor.list(4).at(0), "c4e0");
    QVERIFY(m_editor->dirty());
    QCOMPARE(box(0)->text(), "pending");
}

void TestPartsEditor::reloadDiscardsEdits() {
    openAt(5);
    type(7, "thrown away");
    QTest::mouseClick(m_editor->findChild<QPushButton*>("cmdReload"), Qt::LeftButton);
    QCOMPARE(box(7)->text(), "c5e7");
    QVERIFY(!m_editor->dirty());
    // Closing writes the boxes back, so comparing the whole list afterwards proves the discarded
    // text did not linger.
    m_f->dialogs->closePartsEditor();
    QCOMPARE(m_f->editor.list(5).entries(), entries(5, 20));
}

void TestPartsEditor::shortListGrows() {
    m_f->editor.setEntries(7, {"x"});
    openAt(7);
    for (int e = 1; e < kao::kStoredEntries; ++e) QCOMPARE(box(e)->text(), QString());
    type(10, "ten");
    m_f->dialogs->closePartsEditor();
    // The list grows from one entry to sixteen, whichever box was typed in.
    QCOMPARE(m_f->editor.list(7).size(), kao::kStoredEntries);
    QCOMPARE(m_f->editor.list(7).at(0), "x");
    QCOMPARE(m_f->editor.list(7).at(10), "ten");
}

void TestPartsEditor::closeKeepsPendingEdits_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("OK button") << "ok";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close";
    // "dialogs" matches none of the named branches in the test and takes the final else, closing
    // through Dialogs.
    QTest::newRow("shutdown or palette") << "dialogs";
}

void TestPartsEditor::closeKeepsPendingEdits() {
    QFETCH(QString, how);
    openAt(2);
    m_editor->move(60, 45);
    // Index 15 is the last box, the edge of the range that gets written back.
    type(15, "last");
    if (how == "ok")
        QTest::mouseClick(m_editor->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    else if (how == "esc")
        QTest::keyClick(box(15), Qt::Key_Escape);
    else if (how == "close")
        m_editor->close();
    else
        m_f->dialogs->closePartsEditor();

    QCOMPARE(m_f->dialogs->partsEditor(), nullptr);
    QCOMPARE(m_f->editor.list(2).at(15), "last");
    QCOMPARE(m_f->editor.list(2).at(14), "c2e14");
    QVERIFY(m_f->editor.partsEnabled());
    // Positions are stored at 15 units per pixel: 60 * 15 = 900 and 45 * 15 = 675.
    QCOMPARE(m_f->store->read(Area::Picoran, keys::kFormBuhin, keys::kLeft, {}), "900");
    QCOMPARE(m_f->store->read(Area::Picoran, keys::kFormBuhin, keys::kTop, {}), "675");
}

void TestPartsEditor::showingAgainBringsSameWindow() {
    PartsEditor* first = openAt(0);
    type(1, "kept");
    m_f->dialogs->showPartsEditor();
    QCOMPARE(m_f->dialogs->partsEditor(), first);
    // Showing an open editor again must not reload the column, or the unsaved text would be lost.
    QCOMPARE(box(1)->text(), "kept");
    m_f->dialogs->closePartsEditor();
    DialogFixture::flushDeletes();

    // A new window after closing, placed where the old one was.
    first = nullptr;
    // Written while no editor is open, since the next one takes its position from the store: 1500
    // / 15 = 100 and 750 / 15 = 50.
    m_f->store->write(Area::Picoran, keys::kFormBuhin, keys::kLeft, "1500");
    m_f->store->write(Area::Picoran, keys::kFormBuhin, keys::kTop, "750");
    QVERIFY(openAt(0));
    QCOMPARE(m_editor->pos(), QPoint(100, 50));
    QCOMPARE(box(1)->text(), "kept");
}

// An entry becomes a part box's text: what a part box refuses never gets in this way.
void TestPartsEditor::pastedControlCharsAreRefused() {
    openAt(3);
    QGuiApplication::clipboard()->setText(QStringLiteral("a\tb"));
    box(2)->selectAll();
    box(2)->paste();
    // The paste is refused whole. Dropping just the tab would have given "ab", and even the
    // selected text stays in place.
    QCOMPARE(box(2)->text(), QStringLiteral("c3e2"));
    // Polls, as the tooltip need not be up as soon as paste() returns.
    QTRY_COMPARE(QToolTip::text(), windows::controlCharsRefusedText());
    QGuiApplication::clipboard()->setText(QStringLiteral("ab"));
    box(2)->selectAll();
    box(2)->paste();
    QCOMPARE(box(2)->text(), QStringLiteral("ab"));
    QTest::mouseClick(indicator(6), Qt::LeftButton);
    QCOMPARE(m_f->editor.list(3).at(2), QStringLiteral("ab"));
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included below.
QTEST_MAIN(TestPartsEditor)
#include "tst_partseditor.moc"

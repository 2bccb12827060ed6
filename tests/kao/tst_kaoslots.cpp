// SPDX-License-Identifier: MIT
#include <QSignalSpy>
#include <QTest>

#include "kao/defaults.h"
#include "kao/faceeditor.h"
#include "kao/kaoslots.h"

using kao::FaceEditor;
using kao::Kao;
using kao::KaoSlots;

Q_DECLARE_METATYPE(Kao)

namespace {

/** An editor and slots wired like the program: the slot signals recorded. */
struct Fixture {
    FaceEditor editor;
    KaoSlots kaoSlots{editor};
    QSignalSpy captions{&kaoSlots, &KaoSlots::captionChanged};
    QSignalSpy clipboard{&editor, &FaceEditor::clipboardRequested};
    QSignalSpy beeps{&editor, &FaceEditor::beepRequested};
};

const Kao kSmile{"", "(", "^", "o", "^", "", ")", ""};
const Kao kCry{"", "(", ";", "_", ";", "", ")", ""};
const Kao kEdited{"＼", "(", "ｰ", "_", "ｰ", "#", ")", "／"};

}  // namespace

class TestKaoSlots final : public QObject {
    Q_OBJECT
  private slots:
    void refreshLeavesSlotInEditor();
    void pressByButton_data();
    void pressByButton();
    void pressEmptySlotBeeps();
    void writeThenUndo();
    void clearThenUndo();
    void replaceAllLeavesLastFace();
    void firstRunSeeding();
};

void TestKaoSlots::refreshLeavesSlotInEditor() {
    Fixture f;
    f.kaoSlots.setSlot(4, kSmile);
    f.kaoSlots.refreshKaoButton(4);
    QCOMPARE(f.editor.currentKao(), kSmile);
    QCOMPARE(f.editor.gousei(), QString(" (^o^) "));
    QCOMPARE(f.kaoSlots.caption(4), QString("(^o^)"));
    QCOMPARE(f.captions.count(), 1);
    QCOMPARE(f.captions.first().at(0).toInt(), 4);
    QCOMPARE(f.captions.first().at(1).toString(), QString("(^o^)"));
}

void TestKaoSlots::pressByButton_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("picks");
    QTest::addColumn<bool>("popup");
    QTest::newRow("left") << int(KaoSlots::kLeft) << true << false;
    QTest::newRow("code 0") << int(KaoSlots::kNoButton) << true << false;
    QTest::newRow("right") << int(KaoSlots::kRight) << false << true;
    QTest::newRow("middle") << int(KaoSlots::kMiddle) << false << false;
}

void TestKaoSlots::pressByButton() {
    QFETCH(int, button);
    QFETCH(bool, picks);
    QFETCH(bool, popup);
    Fixture f;
    f.kaoSlots.setSlot(9, kSmile);
    f.editor.setKao(kEdited);
    QSignalSpy drag(&f.kaoSlots, &KaoSlots::dragStarted);
    QSignalSpy popups(&f.kaoSlots, &KaoSlots::popupRequested);

    f.kaoSlots.press(9, button);

    // Every press refreshes the undo snapshot.
    QCOMPARE(f.editor.lastKao(), kEdited);
    QVERIFY(f.editor.undoEnabled());
    QCOMPARE(f.editor.currentKao(), picks ? kSmile : kEdited);
    QCOMPARE(f.clipboard.count(), picks ? 1 : 0);
    if (picks) QCOMPARE(f.clipboard.first().first().toString(), QString(" (^o^) "));
    QCOMPARE(drag.count(), picks ? 1 : 0);
    QCOMPARE(popups.count(), popup ? 1 : 0);
    QCOMPARE(f.kaoSlots.popSlot(), popup ? 9 : 0);
    QCOMPARE(f.captions.count(), 0);
}

void TestKaoSlots::pressEmptySlotBeeps() {
    Fixture f;
    f.editor.setKao(kEdited);
    f.kaoSlots.press(2, KaoSlots::kLeft);
    QCOMPARE(f.editor.gousei(), QString("  "));
    QCOMPARE(f.beeps.count(), 1);
    QCOMPARE(f.clipboard.count(), 0);
    QVERIFY(!f.editor.isCopied());
}

void TestKaoSlots::writeThenUndo() {
    Fixture f;
    QSignalSpy remeasure(&f.kaoSlots, &KaoSlots::remeasureRequested);
    f.kaoSlots.setSlot(5, kCry);
    f.editor.setKao(kEdited);
    f.kaoSlots.press(5, KaoSlots::kRight);
    f.kaoSlots.writeToPopSlot();
    QCOMPARE(f.kaoSlots.slot(5), kEdited);
    QCOMPARE(f.kaoSlots.caption(5), QString("＼(ｰ_ｰ#)／"));
    QCOMPARE(remeasure.count(), 1);
    f.editor.restoreUndo();
    QCOMPARE(f.editor.currentKao(), kCry);  // the slot's former face comes back to the editor
    QCOMPARE(f.kaoSlots.slot(5), kEdited);  // the slot keeps its new face
}

void TestKaoSlots::clearThenUndo() {
    Fixture f;
    QSignalSpy remeasure(&f.kaoSlots, &KaoSlots::remeasureRequested);
    f.kaoSlots.setSlot(3, kSmile);
    f.kaoSlots.refreshKaoButton(3);
    f.kaoSlots.press(3, KaoSlots::kRight);
    f.kaoSlots.clearPopSlot();
    QCOMPARE(f.kaoSlots.slot(3), Kao{});
    QCOMPARE(f.kaoSlots.caption(3), QString());
    QCOMPARE(f.editor.gousei(), QString("  "));
    QCOMPARE(remeasure.count(), 0);
    QVERIFY(f.editor.undoEnabled());
    f.editor.restoreUndo();
    QCOMPARE(f.editor.currentKao(), kSmile);
}

void TestKaoSlots::replaceAllLeavesLastFace() {
    Fixture f;
    QSignalSpy remeasure(&f.kaoSlots, &KaoSlots::remeasureRequested);
    std::array<Kao, kao::kSlots> faces;
    faces[0] = kSmile;
    faces[15] = kCry;
    f.kaoSlots.replaceAll(faces);
    QCOMPARE(f.captions.count(), kao::kSlots);
    QCOMPARE(f.kaoSlots.caption(0), QString("(^o^)"));
    QCOMPARE(f.editor.currentKao(), kCry);
    QCOMPARE(remeasure.count(), 1);
}

void TestKaoSlots::firstRunSeeding() {
    Fixture f;
    // What the empty store loads: sixteen empty entries per column.
    for (int c = 0; c < kao::kColumns; ++c)
        f.editor.setEntries(c, QStringList(kao::kStoredEntries, QString()));
    kao::seedDefaults(f.editor, f.kaoSlots);

    for (int c = 0; c < kao::kColumns; ++c) {
        QCOMPARE(f.editor.list(c).size(), 24);
        for (int e = 0; e < 8; ++e) QCOMPARE(f.editor.list(c).at(e), kao::defaultBuhin()[e][c]);
        for (int e = 8; e < 24; ++e) QCOMPARE(f.editor.list(c).at(e), QString());
    }
    const QStringList expected{"(^o^)", "(ｰ_ｰ#)", "(;_;)", "o(^^)o"};
    for (int k = 0; k < 4; ++k) QCOMPARE(f.kaoSlots.caption(k), expected[k]);
    for (int k = 4; k < kao::kSlots; ++k) QCOMPARE(f.kaoSlots.caption(k), QString());
    QCOMPARE(f.captions.count(), 8);                      // buttons 0 to 7 refreshed
    QCOMPARE(f.editor.currentKao(), f.kaoSlots.slot(7));  // the editor ends on slot 7
}

QTEST_GUILESS_MAIN(TestKaoSlots)
#include "tst_kaoslots.moc"

// SPDX-License-Identifier: MIT
#include <QTest>

#include "desktop/paste/pasteplan.h"

using namespace desktop;

// Checks the decisions behind a paste with plain values in place of a window system: which window
// receives it, whether to wait for focus, modifiers and selection, and which key steps are sent or
// still owed. A slot ending in _data fills a table, and Qt Test runs its partner once per row.
// Elapsed times are passed in as numbers, so no test has to wait. The limits come from a default
// PasteTiming, so the rows follow when its values change. These declarations let the types stand
// in table columns and must come before their first use there.
Q_DECLARE_METATYPE(std::vector<desktop::WindowNode>)
Q_DECLARE_METATYPE(std::vector<desktop::WindowId>)
Q_DECLARE_METATYPE(std::optional<desktop::PasteTarget>)
Q_DECLARE_METATYPE(desktop::FocusStep)
Q_DECLARE_METATYPE(std::vector<desktop::ChordKey>)
Q_DECLARE_METATYPE(desktop::SelectionStep)
Q_DECLARE_METATYPE(std::optional<int>)

class TestPastePlan final : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test pairs the slots by name, so renaming one means renaming its _data partner too.
    // modifierWait() and chord() have no table and run once.
    void target_data();
    void target();
    void focusOnTarget_data();
    void focusOnTarget();
    void focusWait_data();
    void focusWait();
    void modifierWait();
    void modifiersDown_data();
    void modifiersDown();
    void selectionWait_data();
    void selectionWait();
    void ownedByClient_data();
    void ownedByClient();
    void chord();
    void releasesOwed_data();
    void releasesOwed();
};

namespace {
// Ids for one line of ancestry, outermost first: kRoot holds kFrame, which holds kClient, and so
// on down to kGrandchild. Only their being different matters.
constexpr WindowId kRoot = 1, kFrame = 10, kClient = 11, kChild = 12, kGrandchild = 13;
}

// Chains run from the root down to the deepest window under the pointer. The bool in a node says
// whether it carries WM_STATE; left out, it is false. The own column lists our windows, which must
// never become the target.
void TestPastePlan::target_data() {
    QTest::addColumn<std::vector<WindowNode>>("chain");
    QTest::addColumn<std::vector<WindowId>>("own");
    QTest::addColumn<std::optional<PasteTarget>>("expected");
    const std::vector<WindowId> none;
    // The fields are the client, the deepest window and whether a window manager manages it. Three
    // rows share this result.
    const PasteTarget client{kClient, kGrandchild, true};

    QTest::newRow("deep child inside a framed client: the client, managed")
        << std::vector<WindowNode>{{kRoot}, {kFrame}, {kClient, true}, {kChild}, {kGrandchild}}
        << none << std::optional(client);
    QTest::newRow("pointer on the client itself")
        << std::vector<WindowNode>{{kRoot}, {kFrame}, {kClient, true}} << none
        << std::optional(PasteTarget{kClient, kClient, true});
    // Both 10 and 11 carry the mark here. The search has to go up from the pointer: 13 has none,
    // 11 has it, so 11 wins and not the frame 10.
    QTest::newRow("nested WM_STATE: the nearest one above the pointer")
        << std::vector<WindowNode>{{kRoot}, {kFrame, true}, {kClient, true}, {kGrandchild}} << none
        << std::optional(client);
    // With no mark in the chain, the window right below the root stands in as the client, and
    // managed becomes false. focusStep() then need not wait for a window manager.
    QTest::newRow("no window manager: the root's child, unmanaged")
        << std::vector<WindowNode>{{kRoot}, {kClient}, {kGrandchild}} << none
        << std::optional(PasteTarget{kClient, kGrandchild, false});
    QTest::newRow("bare root: nothing")
        << std::vector<WindowNode>{{kRoot}} << none << std::optional<PasteTarget>();
    QTest::newRow("empty chain (pointer on another screen): nothing")
        << std::vector<WindowNode>{} << none << std::optional<PasteTarget>();
    QTest::newRow("over our own client: nothing")
        << std::vector<WindowNode>{{kRoot}, {kFrame}, {kClient, true}, {kChild}}
        << std::vector<WindowId>{99, kClient} << std::optional<PasteTarget>();
    // The client 11 is not ours here, only the child 12 inside it. One own window in the chain is
    // enough to refuse the target, so testing the client alone would not do.
    QTest::newRow("over our own native child: nothing")
        << std::vector<WindowNode>{{kRoot}, {kFrame}, {kClient, true}, {kChild}}
        << std::vector<WindowId>{kChild} << std::optional<PasteTarget>();
    QTest::newRow("our windows elsewhere do not matter")
        << std::vector<WindowNode>{{kRoot}, {kFrame}, {kClient, true}, {kChild}, {kGrandchild}}
        << std::vector<WindowId>{98, 99} << std::optional(client);
}

void TestPastePlan::target() {
    QFETCH(std::vector<WindowNode>, chain);
    QFETCH(std::vector<WindowId>, own);
    QFETCH(std::optional<PasteTarget>, expected);
    const auto actual = choosePasteTarget(chain, own);
    // Compared first because a failed QCOMPARE leaves the function: past this line both sides have
    // a value or neither has, so actual may be dereferenced whenever expected is set.
    QCOMPARE(actual.has_value(), expected.has_value());
    if (expected) {
        QCOMPARE(actual->client, expected->client);
        QCOMPARE(actual->deepest, expected->deepest);
        QCOMPARE(actual->managed, expected->managed);
    }
}

// These chains run the other way from those in target_data(): from the focused window up to the
// root. Focus counts as on the client when 11 is somewhere in the chain, so focus in a child
// passes while focus on the frame 10, which is above the client, does not.
void TestPastePlan::focusOnTarget_data() {
    QTest::addColumn<std::vector<WindowId>>("focusChain");
    QTest::addColumn<bool>("pointerRoot");
    QTest::addColumn<bool>("expected");
    QTest::newRow("on the client")
        << std::vector<WindowId>{kClient, kFrame, kRoot} << false << true;
    QTest::newRow("on a child inside the client")
        << std::vector<WindowId>{kGrandchild, kChild, kClient, kFrame, kRoot} << false << true;
    QTest::newRow("on another window") << std::vector<WindowId>{20, 21, kRoot} << false << false;
    QTest::newRow("on the frame only") << std::vector<WindowId>{kFrame, kRoot} << false << false;
    QTest::newRow("focus vanished") << std::vector<WindowId>{} << false << false;
    // The chain is empty, just as when the focus vanished; only the flag tells the two apart.
    QTest::newRow("PointerRoot follows the pointer") << std::vector<WindowId>{} << true << true;
}

void TestPastePlan::focusOnTarget() {
    QFETCH(std::vector<WindowId>, focusChain);
    QFETCH(bool, pointerRoot);
    QFETCH(bool, expected);
    QCOMPARE(focusIsOn(focusChain, pointerRoot, kClient), expected);
}

// The rows fix the order of the checks: focus comes first, then the time limit, then forcing.
// Having focus pastes even at the limit, while reaching the limit without it gives up even if the
// focus was never forced.
void TestPastePlan::focusWait_data() {
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("managed");
    QTest::addColumn<bool>("forced");
    QTest::addColumn<bool>("acceptsForce");
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<FocusStep>("expected");
    const PasteTiming t;
    // Half the threshold is clearly before it and one above is clearly past it. The exact
    // threshold is not tested.
    const int early = t.forceFocusAfterMs / 2;
    const int late = t.forceFocusAfterMs + 1;
    QTest::newRow("focused: paste") << true << true << false << true << 0 << FocusStep::Paste;
    QTest::newRow("focused at the limit still pastes")
        << true << true << true << true << t.focusLimitMs << FocusStep::Paste;
    QTest::newRow("managed, early: let the window manager work")
        << false << true << false << true << early << FocusStep::Wait;
    QTest::newRow("managed, late: force the focus")
        << false << true << false << true << late << FocusStep::ForceFocus;
    // Same as the row before except for forced, which alone turns ForceFocus into Wait. Without
    // that, each later check would force the focus again.
    QTest::newRow("forced once: never again")
        << false << true << true << true << late << FocusStep::Wait;
    QTest::newRow("unmanaged: force at once")
        << false << false << false << true << 0 << FocusStep::ForceFocus;
    // Neither being late nor being unmanaged, in the next row, overrides a window that does not
    // accept forced focus.
    QTest::newRow("refuses focus: wait, never force")
        << false << true << false << false << late << FocusStep::Wait;
    QTest::newRow("unmanaged and refusing: wait")
        << false << false << false << false << 0 << FocusStep::Wait;
    QTest::newRow("limit reached: give up")
        << false << true << true << true << t.focusLimitMs << FocusStep::GiveUp;
    QTest::newRow("limit reached before forcing: give up, do not force")
        << false << false << false << true << t.focusLimitMs << FocusStep::GiveUp;
}

void TestPastePlan::focusWait() {
    QFETCH(bool, focused);
    QFETCH(bool, managed);
    QFETCH(bool, forced);
    QFETCH(bool, acceptsForce);
    QFETCH(int, elapsed);
    QFETCH(FocusStep, expected);
    QCOMPARE(focusStep(focused, managed, forced, acceptsForce, elapsed, PasteTiming{}), expected);
}

// With no modifier down the paste goes ahead however much time has passed, even at twice the
// limit. With one held, the limit itself already counts as too late: one millisecond less still
// waits.
void TestPastePlan::modifierWait() {
    const PasteTiming t;
    QCOMPARE(modifierStep(false, 0, t), ModifierStep::Paste);
    QCOMPARE(modifierStep(false, t.modifierLimitMs * 2, t), ModifierStep::Paste);
    QCOMPARE(modifierStep(true, 0, t), ModifierStep::Wait);
    QCOMPARE(modifierStep(true, t.modifierLimitMs - 1, t), ModifierStep::Wait);
    QCOMPARE(modifierStep(true, t.modifierLimitMs, t), ModifierStep::GiveUp);
}

// 38 and 37 share a byte of the keymap, so the letter row fails if whole bytes are compared
// instead of bits. 255 is the last bit of the last byte.
void TestPastePlan::modifiersDown_data() {
    QTest::addColumn<std::vector<int>>("down");
    QTest::addColumn<bool>("expected");
    QTest::newRow("nothing down") << std::vector<int>{} << false;
    QTest::newRow("a letter down") << std::vector<int>{38} << false;
    QTest::newRow("Control_L (37) down") << std::vector<int>{37} << true;
    QTest::newRow("Alt_L (64) with a letter") << std::vector<int>{38, 64} << true;
    QTest::newRow("highest keycode 255") << std::vector<int>{255} << true;
    QTest::newRow("keycode 0 is an empty slot") << std::vector<int>{0} << false;
}

void TestPastePlan::modifiersDown() {
    QFETCH(std::vector<int>, down);
    QFETCH(bool, expected);
    std::array<char, 32> keymap{};
    // One bit per keycode: the byte is code / 8 and the bit code % 8. For 37 that is bit 5 of byte
    // 4, for 255 bit 7 of byte 31. Codes must stay within 0 to 255, or the index leaves the 32
    // bytes.
    for (int code : down) keymap[code / 8] |= static_cast<char>(1 << (code % 8));
    // Shift_L, Control_L, Alt_L, an unused slot, and 255.
    const std::vector<unsigned char> modifiers{50, 37, 64, 0, 255};
    // The modifier list holds a 0 as well, so in the last row bit 0 is set and listed, and still
    // must not count as a key.
    QCOMPARE(anyKeyDown(keymap, modifiers), expected);
}

// sinceRetake is empty until the selection has been taken back once. That matters for a held
// selection: never lost, it needs no settling time, but once retaken it must stay ours for
// selectionSettleMs before the paste.
void TestPastePlan::selectionWait_data() {
    QTest::addColumn<bool>("held");
    QTest::addColumn<int>("heldFor");
    QTest::addColumn<std::optional<int>>("sinceRetake");
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<SelectionStep>("expected");
    const PasteTiming t;
    const std::optional<int> never;
    const std::optional<int> justNow(0);
    QTest::newRow("ours all along: paste at once")
        << true << 0 << never << 0 << SelectionStep::Paste;
    QTest::newRow("taken: take them back at once")
        << false << 0 << never << 0 << SelectionStep::Retake;
    QTest::newRow("taken back just now: wait for them to stay ours")
        << true << 0 << justNow << 1 << SelectionStep::Wait;
    QTest::newRow("taken back and kept long enough: paste")
        << true << t.selectionSettleMs << std::optional<int>(t.selectionSettleMs) << 50
        << SelectionStep::Paste;
    // The pair around selectionRetryMs: one millisecond before it waits, exactly at it tries
    // again. The pause keeps us from retaking on every check while another program does the same.
    QTest::newRow("taken again right after: wait before the next try")
        << false << 0 << std::optional<int>(t.selectionRetryMs - 1) << 20 << SelectionStep::Wait;
    QTest::newRow("taken again: try again")
        << false << 0 << std::optional<int>(t.selectionRetryMs) << 20 << SelectionStep::Retake;
    // The same input as the row above apart from the elapsed time, so the limit comes before
    // another retake.
    QTest::newRow("still taken at the limit: give up")
        << false << 0 << std::optional<int>(t.selectionRetryMs) << t.selectionLimitMs
        << SelectionStep::GiveUp;
    // One millisecond short of settling. The limit does not stretch for a selection that is nearly
    // settled.
    QTest::newRow("not yet settled at the limit: give up")
        << true << t.selectionSettleMs - 1 << std::optional<int>(50) << t.selectionLimitMs
        << SelectionStep::GiveUp;
}

void TestPastePlan::selectionWait() {
    QFETCH(bool, held);
    QFETCH(int, heldFor);
    QFETCH(std::optional<int>, sinceRetake);
    QFETCH(int, elapsed);
    QFETCH(SelectionStep, expected);
    QCOMPARE(selectionStep(held, heldFor, sinceRetake, elapsed, PasteTiming{}), expected);
}

// The ids are written as WindowId because a value in a row must have exactly the type of its
// column.
void TestPastePlan::ownedByClient_data() {
    QTest::addColumn<WindowId>("window");
    QTest::addColumn<bool>("expected");
    // A client with ids 0x2e00000 to 0x2ffffff.
    QTest::newRow("the client's first id") << WindowId(0x2e00000) << true;
    QTest::newRow("a window deep in its range") << WindowId(0x2e01a3c) << true;
    QTest::newRow("the next client's window") << WindowId(0x3000001) << false;
    QTest::newRow("no owner") << WindowId(0) << false;
}

void TestPastePlan::ownedByClient() {
    QFETCH(WindowId, window);
    QFETCH(bool, expected);
    // The mask 0x1fffff covers the low 21 bits, which the client numbers itself. Without them
    // 0x2e01a3c becomes 0x2e00000, the base, while 0x3000001 becomes 0x3000000, another client.
    // The name needs its namespace, as the slot of the same name hides the function here.
    QCOMPARE(desktop::ownedByClient(window, 0x2e00000, 0x1fffff), expected);
}

// Modifiers go down in order, then the key goes down and up, then the modifiers come up in
// reverse, so the key is pressed only while all of them are held.
void TestPastePlan::chord() {
    const KeyChord shiftInsert = pasteChord();
    const ChordKey shift{0xffe1, 42}, insert{0xff63, 110};  // Shift_L, Insert
    QCOMPARE(shiftInsert.modifiers, std::vector<ChordKey>{shift});
    QCOMPARE(shiftInsert.key, insert);
    const std::vector<KeyStep> expected{
        {shift, true, 0}, {insert, true, 8}, {insert, false, 0}, {shift, false, 0}};
    QVERIFY(chordSteps(shiftInsert) == expected);

    // Two modifiers show the reversal, which a single one cannot. The 5 given to chordSteps()
    // turns up in the press of the main key alone; left out, as above, that value is 8.
    const ChordKey a{1, 1}, b{2, 2}, c{3, 3};
    const KeyChord two{{a, b}, c};
    const std::vector<KeyStep> nested{{a, true, 0},  {b, true, 0},  {c, true, 5},
                                      {c, false, 0}, {b, false, 0}, {a, false, 0}};
    QVERIFY(chordSteps(two, 5) == nested);
}

// done counts the steps already sent out of the four of Shift+Insert. Owed are the keys pressed
// but not yet released, the last pressed first: after 2 steps Insert and then Shift, after 3 only
// Shift.
void TestPastePlan::releasesOwed_data() {
    QTest::addColumn<int>("done");
    QTest::addColumn<std::vector<ChordKey>>("owed");
    const ChordKey shift{0xffe1, 42}, insert{0xff63, 110};
    QTest::newRow("nothing sent: nothing owed") << 0 << std::vector<ChordKey>{};
    QTest::newRow("stopped after Shift down: Shift up") << 1 << std::vector<ChordKey>{shift};
    QTest::newRow("stopped after Insert down: Insert up, then Shift up")
        << 2 << std::vector<ChordKey>{insert, shift};
    QTest::newRow("stopped after Insert up: Shift up") << 3 << std::vector<ChordKey>{shift};
    QTest::newRow("all sent: nothing owed") << 4 << std::vector<ChordKey>{};
}

void TestPastePlan::releasesOwed() {
    QFETCH(int, done);
    QFETCH(std::vector<ChordKey>, owed);
    // The table names only the keys. Each becomes a release step with no wait, which is the form
    // chordSteps() gives its own releases.
    std::vector<KeyStep> expected;
    for (const ChordKey& key : owed) expected.push_back({key, false, 0});
    QVERIFY(desktop::releasesOwed(chordSteps(pasteChord()), done) == expected);
}

// Starts a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestPastePlan)
#include "tst_pasteplan.moc"

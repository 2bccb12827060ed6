// SPDX-License-Identifier: MIT
// What became of a copy, told from the clipboard's changes alone: kept, refused by the
// desktop, or taken by another program.

#include <QTest>
#include <vector>

#include "desktop/paste/selectionwatch.h"

using desktop::ClipboardHold;
using desktop::SelectionWatch;

namespace {

/** One thing the clipboard says: a copy of ours at a time, or a change. */
struct Step {
    // The kind picks the call that hold() makes: a Copy hands only its time to copied(), a Change
    // hands its time and both flags to changed(). The flags of a Copy are never read.
    enum Kind { Copy, Change } kind;
    // The watch is given its times as arguments, so a row can span seconds without any waiting.
    qint64 atMs = 0;
    bool owned = false;
    bool offered = false;
};
using Steps = std::vector<Step>;

Step copy(qint64 at) {
    return {Step::Copy, at};
}
// Our own source set, or the compositor's offer of it.
Step ours(qint64 at) {
    return {Step::Change, at, true, true};
}
// Our source cancelled; what is on offer then is whatever was there before.
Step cancelled(qint64 at, bool staleOffer = false) {
    return {Step::Change, at, false, staleOffer};
}
// The same flags as cancelled(at, true): the watch can tell the two apart only by their times and
// by what came before.
Step othersOffer(qint64 at) {
    return {Step::Change, at, false, true};
}

}  // namespace

// QTest::addColumn and QFETCH carry the values through QVariant, which has to know both types.
Q_DECLARE_METATYPE(Steps)
Q_DECLARE_METATYPE(ClipboardHold)

class TestSelectionWatch final : public QObject {
    Q_OBJECT
  private slots:
    void hold_data() {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<ClipboardHold>("hold");
        QTest::newRow("nothing copied yet") << Steps{} << ClipboardHold::Held;
        QTest::newRow("copied and offered back: held")
            << Steps{copy(0), ours(0), ours(3)} << ClipboardHold::Held;
        // This row and the one cancelled at 3000 differ in nothing but the time since the copy, 4
        // ms against 3000 ms, and that alone turns Refused into Taken.
        QTest::newRow("cancelled at once, nothing else: refused (no keyboard focus on mutter)")
            << Steps{copy(0), ours(0), cancelled(4)} << ClipboardHold::Refused;
        QTest::newRow("cancelled at once, another program's old offer still listed: refused")
            << Steps{copy(0), ours(0), cancelled(4, true)} << ClipboardHold::Refused;
        // Here the offer is a second change, 1 ms after the cancellation. In the row above it came
        // as a flag on the cancellation itself, which is no sign of a new owner.
        QTest::newRow("cancelled at once and another program's offer with it: taken")
            << Steps{copy(0), ours(0), cancelled(4), othersOffer(5)} << ClipboardHold::Taken;
        QTest::newRow("cancelled seconds later: taken")
            << Steps{copy(0), ours(0), cancelled(3000)} << ClipboardHold::Taken;
        QTest::newRow("cancelled later, another program's offer with it: taken")
            << Steps{copy(0), ours(0), cancelled(3000), othersOffer(3001)} << ClipboardHold::Taken;
        // The offer follows the cancellation by 3996 ms, too late to explain it, so the earlier
        // verdict has to stand.
        QTest::newRow("refused, another program copies much later: still refused")
            << Steps{copy(0), ours(0), cancelled(4), othersOffer(4000)} << ClipboardHold::Refused;
        QTest::newRow("refused, then copied again and kept: held")
            << Steps{copy(0), ours(0), cancelled(4), copy(2000), ours(2000)} << ClipboardHold::Held;
        // A new copy starts the count afresh: the last cancellation is judged as 4 ms after the
        // copy at 5000, not as 5004 ms after the first one.
        QTest::newRow("taken, copied again and refused at once: refused")
            << Steps{copy(0),    ours(0),    cancelled(3000), othersOffer(3001),
                     copy(5000), ours(5000), cancelled(5004)}
            << ClipboardHold::Refused;
        QTest::newRow("another program's offer before any copy counts for nothing")
            << Steps{othersOffer(0), copy(100), ours(100)} << ClipboardHold::Held;
    }
    // Each row replays its steps in order on a fresh watch. The verdict is read once, after the
    // last step, so a row that cares about a state in between has to end there.
    void hold() {
        QFETCH(Steps, steps);
        QFETCH(ClipboardHold, hold);
        SelectionWatch watch;
        for (const Step& step : steps) {
            if (step.kind == Step::Copy)
                watch.copied(step.atMs);
            else
                watch.changed(step.atMs, step.owned, step.offered);
        }
        QCOMPARE(int(watch.hold()), int(hold));
    }
};

QTEST_GUILESS_MAIN(TestSelectionWatch)
#include "tst_selectionwatch.moc"

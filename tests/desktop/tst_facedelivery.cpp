// SPDX-License-Identifier: MIT
// The one way a face leaves the program: which route each gesture takes on which desktop,
// what it answers, and that deliveries run one at a time.

#include <QTest>
#include <memory>
#include <optional>

#include "desktop/facedelivery.h"

namespace {

using desktop::ClipboardHold;
using desktop::DeliveryOutcome;
using desktop::Gesture;
using desktop::PointerPaste;
using desktop::TitledPaste;

/** The input method: there or not, taking the face or refusing it. */
class FakeCommit final : public desktop::FaceCommit {
  public:
    explicit FakeCommit(QStringList& calls) : m_calls(calls) {}
    bool isAvailable() const override { return available; }
    desktop::FieldNoted fieldNoted() const override { return noted; }
    void commit(const QString& face, const QStringList&,
                std::function<void(const desktop::CommitAnswer&)> done) override {
        m_calls << QStringLiteral("commit %1").arg(face);
        done({takes, QStringLiteral("gedit"), takes ? "committed" : "password-field"});
    }
    bool available = false;
    bool takes = true;
    desktop::FieldNoted noted = desktop::FieldNoted::NotAsked;

  private:
    QStringList& m_calls;
};

/** Records the desktop's operations the delivery asks for and answers them as told, at once
    or, with holdAnswers, when the test says. */
class FakeDesktop final : public desktop::Desktop {
  public:
    FakeDesktop() {
        auto commit = std::make_unique<FakeCommit>(calls);
        ime = commit.get();
        setFaceCommit(std::move(commit));
    }
    void copyText(const QString& text) override { calls << QStringLiteral("copy %1").arg(text); }
    void beep() override {}
    void setTopmost(QWindow*, bool) override {}
    bool pastesAtPointer() const override { return atPointer; }
    bool sendsPasteKeys() const override { return keys; }
    void pasteAtCursor(const QString& face, std::function<void(PointerPaste)> done) override {
        calls << QStringLiteral("at pointer %1").arg(face);
        answer([done, this] { done(pointer); });
    }
    void focusAtCursor(std::function<void(bool)> done) override {
        calls << QStringLiteral("focus");
        done(focuses);
    }
    void pasteIntoTitled(const QString& prefix, const QString& face,
                         std::function<void(TitledPaste)> done) override {
        calls << QStringLiteral("titled %1 %2").arg(prefix, face);
        answer([done, this] { done(titled); });
    }
    ClipboardHold keepOnClipboards(const QString& face) override {
        calls << QStringLiteral("keep %1").arg(face);
        return hold;
    }
    void sendPasteKeys(std::function<void(bool)> done) override {
        calls << QStringLiteral("keys");
        answer([done, this] { done(keysGo); });
    }
    void pasteIntoTypingTarget(const desktop::TypingTarget& target, const QString& face,
                               std::function<void(bool)> done) override {
        calls << QStringLiteral("into %1 %2").arg(target.window).arg(face);
        answer([done, this] { done(keysGo); });
    }

    /** Answers the oldest operation held back. */
    void answerNext() {
        QVERIFY(!held.empty());
        const auto next = held.front();
        held.erase(held.begin());
        next();
    }

    QStringList calls;
    FakeCommit* ime = nullptr;
    bool atPointer = true;  // as on X11
    bool keys = false;      // as on a Wayland desktop that can type
    bool focuses = true;
    PointerPaste pointer = PointerPaste::Pasted;
    TitledPaste titled = TitledPaste::Pasted;
    ClipboardHold hold = ClipboardHold::Held;
    bool keysGo = true;
    bool holdAnswers = false;
    std::vector<std::function<void()>> held;

  private:
    void answer(std::function<void()> now) {
        if (holdAnswers)
            held.push_back(std::move(now));
        else
            now();
    }
};

/** A desktop as one of the rows names it. */
struct Setup {
    enum Kind { X11, WaylandKeys, WaylandNoKeys } kind = X11;
    bool ime = false;
    bool imeTakes = true;
    bool focuses = true;
    PointerPaste pointer = PointerPaste::Pasted;
    TitledPaste titled = TitledPaste::Pasted;
    ClipboardHold hold = ClipboardHold::Held;
    bool keysGo = true;
    /** What the input method said of the field before the picker opened. */
    desktop::FieldNoted noted = desktop::FieldNoted::NotAsked;
};

struct Request {
    Gesture gesture = Gesture::Released;
    bool overOwnWindow = false;
    bool reachable = true;
    bool onClipboard = true;  // false: the press held its copy back
};

const QString kFace = QStringLiteral("(ｰ_ｰ#)");

void configure(FakeDesktop& desktop, const Setup& setup) {
    desktop.atPointer = setup.kind == Setup::X11;
    desktop.keys = setup.kind == Setup::WaylandKeys;
    desktop.ime->available = setup.ime;
    desktop.ime->takes = setup.imeTakes;
    desktop.focuses = setup.focuses;
    desktop.pointer = setup.pointer;
    desktop.titled = setup.titled;
    desktop.hold = setup.hold;
    desktop.keysGo = setup.keysGo;
    desktop.ime->noted = setup.noted;
}

desktop::DeliveryRequest requestOf(const Request& r) {
    desktop::DeliveryRequest request;
    request.gesture = r.gesture;
    request.face = kFace;
    request.overOwnWindow = r.overOwnWindow;
    request.title = QStringLiteral("memo");
    request.target = {42, r.reachable};
    request.onClipboard = r.onClipboard;
    return request;
}

}  // namespace

Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Request)

class TestFaceDelivery final : public QObject {
    Q_OBJECT
  private slots:
    void eachGestureTakesItsRoute_data() {
        QTest::addColumn<Request>("request");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<DeliveryOutcome>("outcome");
        QTest::addColumn<QStringList>("calls");
        using S = Setup;
        const Request dropped{Gesture::Dropped}, refused{Gesture::RefusedDrop},
            released{Gesture::Released}, click{Gesture::ArmedClick}, titled{Gesture::Titled},
            pick{Gesture::TypingTarget};
        const QString at = "at pointer " + kFace, commit = "commit " + kFace,
                      keep = "keep " + kFace, into = "into 42 " + kFace;

        QTest::newRow("dropped: nothing more")
            << dropped << S{} << DeliveryOutcome::Dropped << QStringList{};
        QTest::newRow("refused, X11: pasted at the pointer")
            << refused << S{} << DeliveryOutcome::Pasted << QStringList{at};
        QTest::newRow("refused, X11: the keys did not go")
            << refused << S{S::X11, false, true, true, PointerPaste::NotDelivered}
            << DeliveryOutcome::NotDelivered << QStringList{at};
        QTest::newRow("refused, X11, input method: committed")
            << refused << S{S::X11, true} << DeliveryOutcome::Committed
            << QStringList{"focus", commit};
        QTest::newRow("refused, X11, input method refuses: the keys")
            << refused << S{S::X11, true, false} << DeliveryOutcome::Pasted
            << QStringList{"focus", commit, at};
        QTest::newRow("refused, X11, input method, no focus there: the keys")
            << refused << S{S::X11, true, true, false} << DeliveryOutcome::Pasted
            << QStringList{"focus", at};
        QTest::newRow("refused, Wayland with keys: awaits the click")
            << refused << S{S::WaylandKeys} << DeliveryOutcome::AwaitsClick << QStringList{};
        QTest::newRow("refused, Wayland, input method only: awaits the click")
            << refused << S{S::WaylandNoKeys, true} << DeliveryOutcome::AwaitsClick
            << QStringList{};
        QTest::newRow("refused, Wayland without a way to type: by hand")
            << refused << S{S::WaylandNoKeys} << DeliveryOutcome::ByHand << QStringList{};
        QTest::newRow("refused over our own window, Wayland")
            << Request{Gesture::RefusedDrop, true} << S{S::WaylandKeys}
            << DeliveryOutcome::OverOwnWindow << QStringList{};
        QTest::newRow("released over the bare desktop, X11")
            << released << S{S::X11, false, true, true, PointerPaste::NoTarget}
            << DeliveryOutcome::NoTarget << QStringList{at};

        // The press held its copy back: the clipboard gets the face before any way but the
        // input method's.
        const QString copy = "copy " + kFace;
        const Request heldDrop{Gesture::Dropped, false, true, false},
            heldRefused{Gesture::RefusedDrop, false, true, false},
            heldRelease{Gesture::Released, false, true, false},
            heldTitled{Gesture::Titled, false, true, false};
        QTest::newRow("held copy, dropped: copied")
            << heldDrop << S{S::X11, true} << DeliveryOutcome::Dropped << QStringList{copy};
        QTest::newRow("held copy, refused, input method: committed, the clipboard untouched")
            << heldRefused << S{S::X11, true} << DeliveryOutcome::Committed
            << QStringList{"focus", commit};
        QTest::newRow("held copy, released, input method: committed, the clipboard untouched")
            << heldRelease << S{S::X11, true} << DeliveryOutcome::Committed
            << QStringList{"focus", commit};
        QTest::newRow("held copy, input method refuses: copied, then the keys")
            << heldRelease << S{S::X11, true, false} << DeliveryOutcome::Pasted
            << QStringList{"focus", commit, copy, at};
        QTest::newRow("held copy, no focus there: copied, then the keys")
            << heldRefused << S{S::X11, true, true, false} << DeliveryOutcome::Pasted
            << QStringList{"focus", copy, at};
        QTest::newRow("held copy, titled: copied, then the keys")
            << heldTitled << S{S::X11, true} << DeliveryOutcome::Pasted
            << QStringList{copy, "titled memo " + kFace};
        QTest::newRow("held copy, refused, Wayland: copied for the click")
            << heldRefused << S{S::WaylandKeys, true} << DeliveryOutcome::AwaitsClick
            << QStringList{copy};

        QTest::newRow("click: the keys after the clipboard check")
            << click << S{S::WaylandKeys} << DeliveryOutcome::Pasted << QStringList{keep, "keys"};
        QTest::newRow("click: another program took the clipboard, no keys")
            << click << S{S::WaylandKeys, false, true, true, {}, {}, ClipboardHold::Taken}
            << DeliveryOutcome::ClipboardTaken << QStringList{keep};
        QTest::newRow("click: the desktop refused the copy, no keys")
            << click << S{S::WaylandKeys, false, true, true, {}, {}, ClipboardHold::Refused}
            << DeliveryOutcome::ClipboardRefused << QStringList{keep};
        QTest::newRow("click: the keys did not go")
            << click << S{S::WaylandKeys, false, true, true, {}, {}, ClipboardHold::Held, false}
            << DeliveryOutcome::NotDelivered << QStringList{keep, "keys"};
        QTest::newRow("click, input method: committed, no keys")
            << click << S{S::WaylandKeys, true} << DeliveryOutcome::Committed
            << QStringList{commit};
        QTest::newRow("click, input method refuses, no keys here: by hand")
            << click << S{S::WaylandNoKeys, true, false} << DeliveryOutcome::ByHand
            << QStringList{commit};

        QTest::newRow("titled: no such window")
            << titled << S{S::X11, false, true, true, {}, TitledPaste::NotFound}
            << DeliveryOutcome::NotFound << QStringList{"titled memo " + kFace};
        QTest::newRow("titled: this desktop cannot look")
            << titled << S{S::WaylandNoKeys, false, true, true, {}, TitledPaste::Unsupported}
            << DeliveryOutcome::Unsupported << QStringList{"titled memo " + kFace};

        QTest::newRow("pick: into the noted window")
            << pick << S{} << DeliveryOutcome::Pasted << QStringList{into};
        QTest::newRow("pick: the noted window cannot be reached: by hand")
            << Request{Gesture::TypingTarget, false, false} << S{} << DeliveryOutcome::ByHand
            << QStringList{};
        QTest::newRow("pick: the keys did not go: by hand")
            << pick << S{S::X11, false, true, true, {}, {}, ClipboardHold::Held, false}
            << DeliveryOutcome::ByHand << QStringList{into};
        QTest::newRow("pick, input method: committed, the clipboard untouched")
            << pick << S{S::X11, true} << DeliveryOutcome::Committed << QStringList{commit};
        // The picker left the clipboard alone where the input method was to take the face.
        const Request pickUncopied{Gesture::TypingTarget, false, true, false};
        QTest::newRow("pick, input method refuses: copied, then the keys")
            << pickUncopied << S{S::X11, true, false} << DeliveryOutcome::Pasted
            << QStringList{commit, "copy " + kFace, into};
        // On Wayland the picker copied it while it had the focus: a copy made later would be
        // refused by the desktop, and would take the place of the good one.
        QTest::newRow("pick on Wayland, input method refuses: the keys, no second copy")
            << pick << S{S::WaylandKeys, true, false} << DeliveryOutcome::Pasted
            << QStringList{commit, into};
        S turnedDown{S::WaylandKeys, true};
        turnedDown.noted = desktop::FieldNoted::Refuses;
        QTest::newRow("pick, the field turned down before the picker: not waited for")
            << pick << turnedDown << DeliveryOutcome::Pasted << QStringList{into};
        S mayTake{S::X11, true};
        mayTake.noted = desktop::FieldNoted::MayTake;
        QTest::newRow("pick, the field's kind known only at its next focus: tried")
            << pickUncopied << mayTake << DeliveryOutcome::Committed << QStringList{commit};
    }

    void aPickGoesOnTheClipboardWhereALaterCopyWouldFail_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("copied");
        using S = Setup;
        using desktop::FieldNoted;
        const auto with = [](S::Kind kind, bool ime, FieldNoted noted) {
            S s{kind, ime};
            s.noted = noted;
            return s;
        };
        QTest::newRow("no input method") << with(S::WaylandKeys, false, FieldNoted::Takes) << true;
        QTest::newRow("X11: copied later if need be")
            << with(S::X11, true, FieldNoted::Refuses) << false;
        QTest::newRow("Wayland, the field takes it")
            << with(S::WaylandKeys, true, FieldNoted::Takes) << false;
        QTest::newRow("Wayland, no answer about the field")
            << with(S::WaylandKeys, true, FieldNoted::NotAsked) << true;
        QTest::newRow("Wayland, the field's kind not known yet")
            << with(S::WaylandNoKeys, true, FieldNoted::MayTake) << false;
        QTest::newRow("Wayland, the field refuses")
            << with(S::WaylandKeys, true, FieldNoted::Refuses) << true;
    }
    void aPickGoesOnTheClipboardWhereALaterCopyWouldFail() {
        QFETCH(Setup, setup);
        QFETCH(bool, copied);
        FakeDesktop desktop;
        configure(desktop, setup);
        QCOMPARE(desktop.delivery().needsClipboardForPick(), copied);
    }
    void eachGestureTakesItsRoute() {
        QFETCH(Request, request);
        QFETCH(Setup, setup);
        QFETCH(DeliveryOutcome, outcome);
        QFETCH(QStringList, calls);
        FakeDesktop desktop;
        configure(desktop, setup);
        QList<desktop::DeliveryAnswer> answers;
        desktop.delivery().deliver(requestOf(request),
                                   [&](const desktop::DeliveryAnswer& a) { answers << a; });
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(answers.first().outcome, outcome);
        QCOMPARE(answers.first().program,
                 outcome == DeliveryOutcome::Committed ? QStringLiteral("gedit") : QString());
        QCOMPARE(desktop.calls, calls);
        QVERIFY(!desktop.delivery().isBusy());
        QTest::qWait(20);  // answered once
        QCOMPARE(answers.size(), 1);
    }

    // A second gesture while the first is under way waits for it: the two never interleave,
    // and each is answered once, in order, and told to whoever follows every delivery just
    // before. What waits for quiet (the picker a shortcut opens) comes after both.
    void aSecondGestureWaitsForTheFirst() {
        FakeDesktop desktop;
        desktop.holdAnswers = true;
        QStringList events;
        desktop::FaceDelivery& delivery = desktop.delivery();
        desktop::DeliveryRequest first = requestOf({Gesture::Released});
        desktop::DeliveryRequest second = requestOf({Gesture::Titled});
        second.face = QStringLiteral("♡");
        QObject::connect(
            &delivery, &desktop::FaceDelivery::delivered, &delivery,
            [&](Gesture gesture, const desktop::DeliveryAnswer&) {
                events << (gesture == Gesture::Released ? "told released" : "told titled");
            });
        delivery.deliver(first, [&](const desktop::DeliveryAnswer&) { events << "first"; });
        delivery.deliver(second, [&](const desktop::DeliveryAnswer&) { events << "second"; });
        delivery.whenIdle([&] { events << "idle"; });
        QTest::qWait(20);
        QCOMPARE(desktop.calls, QStringList{"at pointer " + kFace});
        QVERIFY(delivery.isBusy());
        desktop.answerNext();
        const QStringList firstDone{"told released", "first"};
        QCOMPARE(events, firstDone);
        QTRY_COMPARE(desktop.calls.size(), 2);
        QCOMPARE(desktop.calls.last(), QStringLiteral("titled memo ♡"));
        QCOMPARE(events, firstDone);
        desktop.answerNext();
        QTRY_COMPARE(events, firstDone + QStringList({"told titled", "second", "idle"}));
        QVERIFY(!delivery.isBusy());
        // Idle, it runs at once.
        delivery.whenIdle([&] { events << "now"; });
        QCOMPARE(events.last(), QStringLiteral("now"));
    }
};

QTEST_GUILESS_MAIN(TestFaceDelivery)
#include "tst_facedelivery.moc"

// SPDX-License-Identifier: MIT
#include <QSignalSpy>
#include <QTest>

#include "kao/defaults.h"
#include "kao/faceeditor.h"
#include "kao/scriptedrandom.h"

using namespace Qt::StringLiterals;
using kao::FaceEditor;
using kao::Kao;

Q_DECLARE_METATYPE(Kao)

namespace {

// The first-run lists: the eight defaults in front of sixteen empty entries.
void seedLists(FaceEditor& editor) {
    for (int c = 0; c < kao::kColumns; ++c) {
        QStringList entries;
        for (const Kao& row : kao::defaultBuhin()) entries << row[c];
        for (int e = 0; e < kao::kStoredEntries; ++e) entries << QString();
        editor.setEntries(c, entries);
    }
}

QStringList entries(const FaceEditor& editor, int column, int count) {
    return editor.list(column).entries().mid(0, count);
}

}  // namespace

class TestFaceEditor final : public QObject {
    Q_OBJECT
  private slots:
    void buhinListAccess();
    void entryRangeMatchesEntryByEntry_data();
    void entryRangeMatchesEntryByEntry();
    void composition_data();
    void composition();
    void setKaoRecomposesAndMarksNotCopied();
    void linkage_data();
    void linkage();
    void selectionPastEndLeavesBoxAsItWas();
    void undoRoundTrip();
    void copyRefusesOnlyTwoSpaces_data();
    void copyRefusesOnlyTwoSpaces();
    void controlCharsRefused_data();
    void controlCharsRefused();
    void keysAndFocus();
    void tidy_data();
    void tidy();
    void tidySkipsPairedColumnsAndWhenOff_data();
    void tidySkipsPairedColumnsAndWhenOff();
    void tidyTypedTextsPushDefaultsOut();
    void randomRetries_data();
    void randomRetries();
    void randomMatchesSidesWithLinkageOff();
    void randomUndo();
    void randomPastEndKeepsBox();
};

void TestFaceEditor::buhinListAccess() {
    kao::BuhinList list({"a", "b"});
    QCOMPARE(list.at(2), QString());
    QCOMPARE(list.at(-1), QString());
    list.set(2, "c");  // at the length: appends
    list.set(5, "x");  // beyond: ignored
    list.set(0, "A");
    QCOMPARE(list.entries(), QStringList({"A", "b", "c"}));
    list.insert(1, "i");
    list.removeAt(3);
    list.removeAt(9);
    QCOMPARE(list.entries(), QStringList({"A", "i", "b"}));
}

void TestFaceEditor::entryRangeMatchesEntryByEntry_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("first");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("signals");
    const QStringList stored{"", "^", "", "=", ",", "\"\"", "", "x"};
    QTest::newRow("empty list, as at start-up") << QStringList() << 0 << stored << 1;
    QTest::newRow("longer list: the rest stays")
        << QStringList({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}) << 0 << stored << 1;
    QTest::newRow("from the middle, growing") << QStringList({"a", "b", "c"}) << 2 << stored << 1;
    QTest::newRow("past the end: nothing") << QStringList({"a"}) << 3 << stored << 0;
    QTest::newRow("no texts") << QStringList({"a"}) << 0 << QStringList() << 0;
}

void TestFaceEditor::entryRangeMatchesEntryByEntry() {
    QFETCH(QStringList, before);
    QFETCH(int, first);
    QFETCH(QStringList, texts);
    FaceEditor one, bulk;
    for (FaceEditor* e : {&one, &bulk}) {
        e->setEntries(kao::FaceEditor::kMouth, before);
        if (!before.isEmpty()) e->select(kao::FaceEditor::kMouth, 0);
    }
    for (int i = 0; i < texts.size(); ++i)
        one.setEntry(kao::FaceEditor::kMouth, first + i, texts[i]);
    QSignalSpy lists(&bulk, &FaceEditor::listChanged);
    QSignalSpy textChanges(&bulk, &FaceEditor::textChanged);
    bulk.setEntryRange(kao::FaceEditor::kMouth, first, texts);

    QCOMPARE(bulk.list(kao::FaceEditor::kMouth).entries(),
             one.list(kao::FaceEditor::kMouth).entries());
    QCOMPARE(bulk.box(kao::FaceEditor::kMouth).selection,
             one.box(kao::FaceEditor::kMouth).selection);
    QCOMPARE(bulk.text(kao::FaceEditor::kMouth), one.text(kao::FaceEditor::kMouth));
    QCOMPARE(bulk.gousei(), one.gousei());
    QTEST(int(lists.size()), "signals");
    QVERIFY(textChanges.isEmpty());
}

void TestFaceEditor::composition_data() {
    QTest::addColumn<Kao>("parts");
    QTest::addColumn<QString>("gousei");
    QTest::newRow("all empty: two spaces") << Kao{} << "  ";
    QTest::newRow("spaces only at the ends")
        << Kao{"", "(", "^", "o", "^", "", ")", ""} << " (^o^) ";
    QTest::newRow("inner spaces kept")
        << Kao{"＼", "(", " ", "_", " ", ";", ")", "／"} << " ＼( _ ;)／ ";
}

void TestFaceEditor::composition() {
    QFETCH(Kao, parts);
    QFETCH(QString, gousei);
    FaceEditor editor;
    editor.setKao(parts);
    QCOMPARE(editor.gousei(), gousei);
}

void TestFaceEditor::setKaoRecomposesAndMarksNotCopied() {
    FaceEditor editor;
    editor.setKao({"", "(", "^", "o", "^", "", ")", ""});
    QVERIFY(editor.copyGousei());
    QVERIFY(editor.isCopied());
    const Kao next{"＼", "(", ";", "_", ";", "", ")", "／"};
    editor.setKao(next);
    QCOMPARE(editor.gousei(), kao::compose(next));
    QCOMPARE(editor.currentKao(), next);
    QVERIFY(!editor.isCopied());
}

void TestFaceEditor::linkage_data() {
    QTest::addColumn<bool>("cheek");
    QTest::addColumn<bool>("eye");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("linkedColumn");
    QTest::addColumn<int>("linkedSelection");
    QTest::newRow("cheek on: 1 carries 6") << true << true << 1 << 3 << 6 << 3;
    QTest::newRow("cheek on: 6 leaves 1") << true << true << 6 << 5 << 1 << -1;
    QTest::newRow("cheek off: 1 leaves 6") << false << true << 1 << 3 << 6 << -1;
    QTest::newRow("eye on: 2 carries 4") << true << true << 2 << 4 << 4 << 4;
    QTest::newRow("eye on: 4 leaves 2") << true << true << 4 << 4 << 2 << -1;
    QTest::newRow("eye off: 2 leaves 4") << true << false << 2 << 4 << 4 << -1;
}

void TestFaceEditor::linkage() {
    QFETCH(bool, cheek);
    QFETCH(bool, eye);
    QFETCH(int, column);
    QFETCH(int, pos);
    QFETCH(int, linkedColumn);
    QFETCH(int, linkedSelection);
    FaceEditor editor;
    seedLists(editor);
    editor.setCheekLinkage(cheek);
    editor.setEyeLinkage(eye);
    QVERIFY(editor.select(column, pos));
    QCOMPARE(editor.text(column), editor.list(column).at(pos));
    QCOMPARE(editor.box(linkedColumn).selection, linkedSelection);
    QCOMPARE(editor.text(linkedColumn),
             linkedSelection < 0 ? QString() : editor.list(linkedColumn).at(linkedSelection));
    QCOMPARE(editor.gousei(), kao::compose(editor.currentKao()));
}

void TestFaceEditor::selectionPastEndLeavesBoxAsItWas() {
    FaceEditor editor;
    editor.setEntries(1, {"(", "p("});
    editor.setEntries(6, {")"});  // shorter than its partner: the linkage leaves it alone
    editor.setText(6, "keep");
    QVERIFY(editor.select(1, 1));
    QCOMPARE(editor.text(1), QString("p("));
    QCOMPARE(editor.text(6), QString("keep"));
    QVERIFY(!editor.select(1, 7));
    QCOMPARE(editor.text(1), QString("p("));
    QCOMPARE(editor.box(1).selection, 1);
}

void TestFaceEditor::undoRoundTrip() {
    FaceEditor editor;
    QSignalSpy undoSpy(&editor, &FaceEditor::undoEnabledChanged);
    const Kao before{"a", "b", "c", "d", "e", "f", "g", "h"};
    editor.setKao(before);
    editor.saveUndo();
    QVERIFY(editor.undoEnabled());
    editor.restoreUndo();
    QCOMPARE(editor.currentKao(), before);
    QVERIFY(!editor.undoEnabled());
    QCOMPARE(undoSpy.count(), 2);

    editor.saveUndo();
    editor.setKao(Kao{});
    editor.restoreUndo();
    QCOMPARE(editor.currentKao(), before);
    QCOMPARE(editor.gousei(), kao::compose(before));
}

void TestFaceEditor::copyRefusesOnlyTwoSpaces_data() {
    QTest::addColumn<QString>("gousei");
    QTest::addColumn<bool>("copied");
    QTest::newRow("two spaces refused") << "  " << false;
    QTest::newRow("empty text typed by hand") << "" << true;
    QTest::newRow("one space") << " " << true;
    QTest::newRow("three spaces") << "   " << true;
    QTest::newRow("a face") << " (^o^) " << true;
}

void TestFaceEditor::copyRefusesOnlyTwoSpaces() {
    QFETCH(QString, gousei);
    QFETCH(bool, copied);
    FaceEditor editor;
    editor.editGousei(gousei);
    QSignalSpy clip(&editor, &FaceEditor::clipboardRequested);
    QSignalSpy beep(&editor, &FaceEditor::beepRequested);
    QSignalSpy title(&editor, &FaceEditor::faceCopied);
    QCOMPARE(editor.copyGousei(), copied);
    QCOMPARE(editor.isCopied(), copied);
    QCOMPARE(beep.count(), copied ? 0 : 1);
    QCOMPARE(clip.count(), copied ? 1 : 0);
    QCOMPARE(title.count(), copied ? 1 : 0);
    if (copied) {
        QCOMPARE(clip.first().first().toString(), gousei);
        QCOMPARE(title.first().first().toString(), gousei);
    }
}

void TestFaceEditor::controlCharsRefused_data() {
    QTest::addColumn<int>("column");  // a part box, or the composed face box
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    const int mouth = FaceEditor::kMouth, gousei = FaceEditor::kGouseiBox;
    QTest::newRow("a tab pasted into a part box") << mouth << u"\t^o^\t"_s << false;
    QTest::newRow("a line break") << mouth << u"o\no"_s << false;
    QTest::newRow("carriage return and line feed") << mouth << u"o\r\n"_s << false;
    QTest::newRow("an escape sequence") << mouth << u"\x1b[2Jo"_s << false;
    QTest::newRow("next line, a C1 control") << mouth << u"o\u0085"_s << false;
    QTest::newRow("line separator") << mouth << u"o\u2028o"_s << false;
    QTest::newRow("a tab into the composed face") << gousei << u" (\t^o^) "_s << false;
    QTest::newRow("spaces are text: ideographic") << mouth << u"\u3000ω\u3000"_s << true;
    QTest::newRow("spaces are text: no-break") << mouth << u"\u00A0ω"_s << true;
    QTest::newRow("spaces in the composed face") << gousei << u" m(_ _)m "_s << true;
}

// A face holds no tab or line break: such text is refused where it is typed or pasted, so
// what the store keeps is what the box showed.
void TestFaceEditor::controlCharsRefused() {
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    FaceEditor editor;
    editor.setKao({"", "(", "^", "o", "^", "", ")", ""});
    const Kao before = editor.currentKao();
    const QString composed = editor.gousei();
    QSignalSpy refused(&editor, &FaceEditor::textRefused);
    QSignalSpy shown(&editor, &FaceEditor::textChanged);
    QSignalSpy shownFace(&editor, &FaceEditor::gouseiChanged);
    const bool gousei = column == FaceEditor::kGouseiBox;
    QCOMPARE(gousei ? editor.editGousei(typed) : editor.setText(column, typed), taken);
    if (taken) {
        QCOMPARE(gousei ? editor.gousei() : editor.text(column), typed);
        QCOMPARE(refused.count(), 0);
        return;
    }
    QCOMPARE(editor.currentKao(), before);
    QCOMPARE(editor.gousei(), composed);
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.first().first().toInt(), column);
    // The box is shown its own text again, in place of what was pasted.
    if (gousei) {
        QCOMPARE(shownFace.count(), 1);
        QCOMPARE(shownFace.first().first().toString(), composed);
    } else {
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().at(1).toString(), before[column]);
    }
}

void TestFaceEditor::keysAndFocus() {
    FaceEditor editor;
    QSignalSpy parts(&editor, &FaceEditor::partsEditorRequested);
    editor.keyPressed(3, 'a');
    QCOMPARE(parts.count(), 0);
    for (int c = 0; c < kao::kColumns; ++c) editor.keyPressed(c, FaceEditor::kEnterKey);
    QCOMPARE(parts.count(), kao::kColumns);

    editor.focusIn(5, true);
    QCOMPARE(editor.curColumn(), 5);
    editor.focusIn(2, false);  // another window of the program is active
    QCOMPARE(editor.curColumn(), 5);
}

void TestFaceEditor::tidy_data() {
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("after");
    const QStringList mouth{"", " ", "o", "_", "-", "0", "Q", "3", "", ""};
    QTest::newRow("default mouth list, current o")
        << mouth << "o" << QStringList{" ", "o", "", "_", "-", "0", "Q", "3", "", ""};
    QTest::newRow("duplicates of t collapse")
        << QStringList{"a", "o", "o", "b"} << "o" << QStringList{" ", "o", "a", "b"};
    QTest::newRow("t is a blank") << QStringList{"a", " ", "b", " "} << " "
                                  << QStringList{" ", "a", "b"};
    QTest::newRow("new text lengthens the list")
        << QStringList{"a", "b"} << "new" << QStringList{" ", "new", "a", "b"};
    QTest::newRow("case-sensitive") << QStringList{"O", "o"} << "o" << QStringList{" ", "o", "O"};
}

void TestFaceEditor::tidy() {
    QFETCH(QStringList, list);
    QFETCH(QString, current);
    QFETCH(QStringList, after);
    FaceEditor editor;
    editor.setEntries(3, list);
    editor.setText(3, current);
    QSignalSpy recomposed(&editor, &FaceEditor::gouseiChanged);
    editor.focusOut(3);
    QCOMPARE(editor.list(3).entries(), after);
    QCOMPARE(editor.text(3), current);
    QVERIFY(recomposed.count() > 0);

    editor.setEntries(3, list);
    editor.dropDown(3);  // opening the list tidies the same way
    QCOMPARE(editor.list(3).entries(), after);
}

void TestFaceEditor::tidySkipsPairedColumnsAndWhenOff_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("option");
    QTest::addColumn<bool>("changes");
    for (int c = 0; c < kao::kColumns; ++c) {
        const bool tidied = c == 0 || c == 3 || c == 5 || c == 7;
        QTest::addRow("column %d, option on", c) << c << true << tidied;
        QTest::addRow("column %d, option off", c) << c << false << false;
    }
}

void TestFaceEditor::tidySkipsPairedColumnsAndWhenOff() {
    QFETCH(int, column);
    QFETCH(bool, option);
    QFETCH(bool, changes);
    FaceEditor editor;
    const QStringList list{"x", "y", "z"};
    editor.setEntries(column, list);
    editor.setTidyEnabled(option);
    editor.setText(column, "z");
    editor.focusOut(column);
    QCOMPARE(editor.list(column).entries() != list, changes);

    // An empty box never tidies.
    editor.setTidyEnabled(true);
    editor.setEntries(column, list);
    editor.setText(column, QString());
    editor.focusOut(column);
    QCOMPARE(editor.list(column).entries(), list);
}

void TestFaceEditor::tidyTypedTextsPushDefaultsOut() {
    FaceEditor editor;
    seedLists(editor);
    for (int i = 0; i < 15; ++i) {
        editor.setText(7, QStringLiteral("new%1").arg(i));
        editor.focusOut(7);
    }
    QCOMPARE(editor.list(7).at(1), QString("new14"));
    const QStringList stored = entries(editor, 7, kao::kStoredEntries);
    for (const Kao& row : kao::defaultBuhin())
        if (!row[7].isEmpty()) QVERIFY2(!stored.contains(row[7]), qPrintable(row[7]));
}

void TestFaceEditor::randomRetries_data() {
    QTest::addColumn<QList<int>>("draws");
    QTest::addColumn<Kao>("face");
    QTest::addColumn<int>("unused");
    // Default lists: entries 8 to 15 are empty.
    QTest::newRow("first draws hit")
        << QList<int>{1, 3, 2, 4} << Kao{"", "ﾍ(", "･", "o", "･", "#", "ﾍ)", ""} << 0;
    QTest::newRow("three empty cheeks give up")
        << QList<int>{8, 9, 15, 0, 2, 0} << Kao{"", "", "^", "o", "^", ";", "", ""} << 0;
    QTest::newRow("empty eyes retried up to five")
        << QList<int>{0, 8, 9, 10, 11, 12, 5, 1} << Kao{"", "(", "", "0", "", "?", ")", ""} << 0;
    QTest::newRow("eyes found on the fourth try")
        << QList<int>{0, 8, 8, 8, 6, 0, 0} << Kao{"", "(", "T", "", "T", ";", ")", ""} << 0;
    QTest::newRow("empty mouth accepted")
        << QList<int>{0, 0, 12, 2} << Kao{"", "(", "^", "", "^", "ﾒ", ")", ""} << 0;
}

void TestFaceEditor::randomRetries() {
    QFETCH(QList<int>, draws);
    QFETCH(Kao, face);
    QFETCH(int, unused);
    FaceEditor editor;
    seedLists(editor);
    ScriptedRandom random(draws);
    editor.randomKao(random);
    QCOMPARE(editor.currentKao(), face);
    QCOMPARE(random.remaining(), unused);
    QCOMPARE(random.reseeds, 1);
    QCOMPARE(editor.gousei(), kao::compose(face));
}

void TestFaceEditor::randomMatchesSidesWithLinkageOff() {
    FaceEditor editor;
    seedLists(editor);
    editor.setCheekLinkage(false);
    editor.setEyeLinkage(false);
    ScriptedRandom random({4, 6, 1, 1});
    editor.randomKao(random);
    QCOMPARE(editor.box(1).selection, 4);
    QCOMPARE(editor.box(6).selection, 4);
    QCOMPARE(editor.box(2).selection, 6);
    QCOMPARE(editor.box(4).selection, 6);
    QCOMPARE(editor.text(0), QString());  // ornaments are never drawn
}

void TestFaceEditor::randomUndo() {
    FaceEditor editor;
    seedLists(editor);
    const Kao before{"Y", "(", "^", "o", "^", ";", ")", "V"};
    editor.setKao(before);
    ScriptedRandom random({2, 3, 1, 1});
    editor.randomKao(random);
    QVERIFY(editor.currentKao() != before);
    QVERIFY(editor.undoEnabled());
    editor.restoreUndo();
    QCOMPARE(editor.currentKao(), before);
}

void TestFaceEditor::randomPastEndKeepsBox() {
    FaceEditor editor;
    for (int c = 0; c < kao::kColumns; ++c) {
        QStringList entries;
        for (const Kao& row : kao::defaultBuhin()) entries << row[c];
        editor.setEntries(c, entries);  // eight entries, no padding
    }
    editor.setKao({"", "(", "^", "mouth", "^", "mark", ")", ""});
    ScriptedRandom random({3, 5, 12, 15});
    editor.randomKao(random);
    QCOMPARE(editor.currentKao(), (Kao{"", "p(", ";", "mouth", ";", "mark", ")q", ""}));
}

QTEST_GUILESS_MAIN(TestFaceEditor)
#include "tst_faceeditor.moc"

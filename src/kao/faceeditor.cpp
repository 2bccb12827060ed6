// SPDX-License-Identifier: MIT
#include "kao/faceeditor.h"

#include "kao/randomsource.h"

namespace kao {

namespace {
const QString kBlank = QStringLiteral(" ");
}

FaceEditor::FaceEditor(QObject* parent) : QObject(parent) {}

Kao FaceEditor::currentKao() const {
    Kao kao;
    for (int c = 0; c < kColumns; ++c) kao[c] = m_boxes[c].text;
    return kao;
}

void FaceEditor::afterChange() {
    composeGousei();
    m_inRandom = false;
}

bool FaceEditor::setText(int column, const QString& text) {
    PartBox& box = m_boxes.at(column);
    if (holdsControlChars(text)) {
        emit textChanged(column, box.text);
        emit textRefused(column);
        return false;
    }
    box.text = text;
    if (box.selection != -1) {
        box.selection = -1;
        emit selectionChanged(column, -1);
    }
    emit textChanged(column, text);
    afterChange();
    return true;
}

bool FaceEditor::select(int column, int pos) {
    PartBox& box = m_boxes.at(column);
    if (pos < 0 || pos >= box.list.size()) return false;
    box.selection = pos;
    box.text = box.list.at(pos);
    emit selectionChanged(column, pos);
    emit textChanged(column, box.text);
    // The linkage runs from the left side to the right only.
    if (column == kCheekLeft && m_cheekLink) select(kCheekRight, pos);
    if (column == kEyeLeft && m_eyeLink) select(kEyeRight, pos);
    afterChange();
    return true;
}

void FaceEditor::dropDown(int column) {
    tidyBuhinList(column);
    m_inRandom = false;
}

void FaceEditor::keyPressed(int /*column*/, int key) {
    m_inRandom = false;
    if (key == kEnterKey) emit partsEditorRequested();
}

void FaceEditor::focusIn(int column, bool mainWindowActive) {
    if (mainWindowActive) setCurColumn(column);
}

void FaceEditor::focusOut(int column) {
    tidyBuhinList(column);
}

void FaceEditor::setEntry(int column, int pos, const QString& text) {
    BuhinList& list = m_boxes.at(column).list;
    const int before = list.size();
    list.set(pos, text);
    if (pos >= 0 && pos <= before) emit listChanged(column);
}

void FaceEditor::setEntryRange(int column, int first, const QStringList& texts) {
    BuhinList& list = m_boxes.at(column).list;
    bool changed = false;
    for (int i = 0; i < texts.size(); ++i) {
        const int pos = first + i;
        const int before = list.size();
        list.set(pos, texts.at(i));
        changed = changed || (pos >= 0 && pos <= before);
    }
    if (changed) emit listChanged(column);
}

void FaceEditor::insertEntry(int column, int pos, const QString& text) {
    m_boxes.at(column).list.insert(pos, text);
    emit listChanged(column);
}

void FaceEditor::setEntries(int column, const QStringList& entries) {
    m_boxes.at(column).list = BuhinList(entries);
    emit listChanged(column);
}

void FaceEditor::composeGousei() {
    m_gousei = compose(currentKao());
    emit gouseiChanged(m_gousei);
    setCopied(false);
}

bool FaceEditor::editGousei(const QString& text) {
    if (holdsControlChars(text)) {
        emit gouseiChanged(m_gousei);
        emit textRefused(kGouseiBox);
        return false;
    }
    m_gousei = text;
    emit gouseiChanged(m_gousei);
    setCopied(false);
    return true;
}

bool FaceEditor::copyGousei(bool toClipboard) {
    // Only the composition of eight empty parts is refused; a hand-typed text, even an
    // empty one, is copied as it stands.
    if (m_gousei == QLatin1String("  ")) {
        emit beepRequested();
        return false;
    }
    if (toClipboard) emit clipboardRequested(m_gousei);
    setCopied(true);
    emit faceCopied(m_gousei);
    return true;
}

void FaceEditor::saveUndo() {
    m_lastKao = currentKao();
    setUndoEnabled(true);
}

void FaceEditor::restoreUndo() {
    const Kao last = m_lastKao;
    for (int c = 0; c < kColumns; ++c) setText(c, last[c]);
    setUndoEnabled(false);
}

void FaceEditor::setLastKaoAndEnableUndo(const Kao& kao) {
    m_lastKao = kao;
    setUndoEnabled(true);
}

void FaceEditor::setKao(const Kao& kao) {
    for (int c = 0; c < kColumns; ++c) setText(c, kao[c]);
}

void FaceEditor::randomKao(RandomSource& random) {
    m_inRandom = true;
    saveUndo();
    random.reseed();
    // A failed selection (a position past the end of a list) leaves the box as it was and
    // the next step runs.
    for (int tries = 0; tries < 3; ++tries) {
        const int n = random.draw16();
        select(kCheekLeft, n);
        select(kCheekRight, n);
        if (!text(kCheekLeft).isEmpty()) break;
    }
    for (int tries = 0; tries < 5; ++tries) {
        const int n = random.draw16();
        select(kEyeLeft, n);
        select(kEyeRight, n);
        if (!text(kEyeLeft).isEmpty()) break;
    }
    select(kMouth, random.draw16());
    select(kMark, random.draw16());
}

void FaceEditor::tidyBuhinList(int column) {
    if (m_inRandom || !m_tidy) return;
    if (column == kCheekLeft || column == kEyeLeft || column == kEyeRight || column == kCheekRight)
        return;
    const QString t = text(column);
    if (t.isEmpty()) return;
    BuhinList& list = m_boxes.at(column).list;
    list.removeAll(t);
    list.insert(0, t);
    list.removeAll(kBlank);
    list.insert(0, kBlank);
    emit listChanged(column);
    setText(column, t);
}

void FaceEditor::setCurColumn(int column) {
    if (column == m_curColumn) return;
    m_curColumn = column;
    emit curColumnChanged(column);
}

void FaceEditor::setPartsEnabled(bool on) {
    if (on == m_enabled) return;
    m_enabled = on;
    emit partsEnabledChanged(on);
}

void FaceEditor::setUndoEnabled(bool on) {
    if (on == m_undoEnabled) return;
    m_undoEnabled = on;
    emit undoEnabledChanged(on);
}

void FaceEditor::setCopied(bool on) {
    if (on == m_copied) return;
    m_copied = on;
    emit copiedChanged(on);
}

}  // namespace kao

// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include "kao/kao.h"

namespace kao {

class RandomSource;

/** One part box as data: its current text, its candidate list, its selection. */
struct PartBox {
    QString text;
    BuhinList list;
    int selection = -1;  // -1: nothing selected
};

/**
 * The face being edited: eight part boxes, the composed face, the undo snapshot and the
 * flags the part boxes' events read and write. Every change, whether the user's or the
 * program's, goes through the event operations below, so a change made by code raises the
 * same handling as one made by hand. Views mirror the signals; they never compute a face.
 */
class FaceEditor final : public QObject {
    Q_OBJECT
  public:
    /** Column indices with a role of their own. */
    enum Column {
        kOrnamentLeft = 0,
        kCheekLeft = 1,
        kEyeLeft = 2,
        kMouth = 3,
        kEyeRight = 4,
        kMark = 5,
        kCheekRight = 6,
        kOrnamentRight = 7
    };
    /** Character code of the Enter key in a part box. */
    static constexpr int kEnterKey = 13;
    /** The composed face box, where textRefused() names a column. */
    static constexpr int kGouseiBox = -1;

    explicit FaceEditor(QObject* parent = nullptr);

    // --- state ---------------------------------------------------------------------------
    const PartBox& box(int column) const { return m_boxes.at(column); }
    QString text(int column) const { return m_boxes.at(column).text; }
    const BuhinList& list(int column) const { return m_boxes.at(column).list; }
    /** The eight current texts. */
    Kao currentKao() const;
    /** Text of the composed face box (txtGousei). */
    QString gousei() const { return m_gousei; }
    /** True after a copy, false after any change of the composed face. */
    bool isCopied() const { return m_copied; }
    bool partsEnabled() const { return m_enabled; }

    // --- part box events (the user's or the program's) -----------------------------------
    /**
     * Text changed: recompose, clear InRandom. Clears the selection. Text holding a character
     * that never belongs in a face (isControlChar) is refused: the box keeps its text, shown
     * again by textChanged, and textRefused() is emitted. Returns whether it was taken.
     */
    bool setText(int column, const QString& text);
    /**
     * Selection made: the text becomes the entry, the cheek/eye linkage follows, recompose,
     * clear InRandom. A position outside the list leaves the box as it was; returns false.
     */
    bool select(int column, int pos);
    /** The list is about to drop down: tidy it, clear InRandom. */
    void dropDown(int column);
    /** A key was pressed in the box: clear InRandom; Enter asks for the parts editor. */
    void keyPressed(int column, int key);
    /** Focus arrived in the box; CurColumn follows only while the main window is active. */
    void focusIn(int column, bool mainWindowActive);
    /** Focus left the box: tidy its list. */
    void focusOut(int column);

    // --- lists -----------------------------------------------------------------------------
    void setEntry(int column, int pos, const QString& text);
    /**
     * Writes texts at first, first + 1, ... exactly as setEntry() one by one would, and tells
     * the views once (loading the stored lists would otherwise redraw a box per entry).
     */
    void setEntryRange(int column, int first, const QStringList& texts);
    void insertEntry(int column, int pos, const QString& text);
    void setEntries(int column, const QStringList& entries);

    // --- composed face ---------------------------------------------------------------------
    /** txtGousei = " " + the eight texts + " "; marks it not copied. */
    void composeGousei();
    /**
     * The user edited the composed face by hand; marks it not copied. Refused as setText()
     * refuses, with textRefused(kGouseiBox).
     */
    bool editGousei(const QString& text);
    /**
     * Copies the composed face: refuses exactly two spaces with beepRequested(); otherwise
     * emits clipboardRequested, marks the face copied and emits faceCopied. Returns whether
     * it copied. Without toClipboard the face goes out all the same (copied, faceCopied) but the
     * clipboard is left as it was: it is written straight into a field instead.
     */
    bool copyGousei(bool toClipboard = true);

    // --- undo and whole faces --------------------------------------------------------------
    void saveUndo();
    /** Puts LastKao back into the boxes (each a text change) and disables Undo. */
    void restoreUndo();
    Kao lastKao() const { return m_lastKao; }
    /** Sets the snapshot directly and enables Undo (the slot popup commands do this). */
    void setLastKaoAndEnableUndo(const Kao& kao);
    /** Sets the snapshot without touching Undo (start-up loads the last face into it). */
    void setLastKao(const Kao& kao) { m_lastKao = kao; }
    bool undoEnabled() const { return m_undoEnabled; }
    /** Sets the texts of columns 0 to 7 in order, each a text change. */
    void setKao(const Kao& kao);

    // --- random face and tidy ------------------------------------------------------------
    /** A new face from random list positions, cheeks and eyes matched on both sides. */
    void randomKao(RandomSource& random);
    /** Moves the box's text to the top of its list below one blank, for columns 0, 3, 5, 7. */
    void tidyBuhinList(int column);

    // --- flags and options -----------------------------------------------------------------
    bool inRandom() const { return m_inRandom; }
    int curColumn() const { return m_curColumn; }
    void setCurColumn(int column);
    bool cheekLinkage() const { return m_cheekLink; }
    void setCheekLinkage(bool on) { m_cheekLink = on; }
    bool eyeLinkage() const { return m_eyeLink; }
    void setEyeLinkage(bool on) { m_eyeLink = on; }
    bool tidyEnabled() const { return m_tidy; }
    void setTidyEnabled(bool on) { m_tidy = on; }
    /** Enables or disables all eight part boxes (the parts editor disables them). */
    void setPartsEnabled(bool on);

  signals:
    void textChanged(int column, const QString& text);
    void selectionChanged(int column, int pos);
    void listChanged(int column);
    void gouseiChanged(const QString& text);
    void copiedChanged(bool copied);
    void undoEnabledChanged(bool enabled);
    void partsEnabledChanged(bool enabled);
    void curColumnChanged(int column);
    /** Enter was pressed in a part box. */
    void partsEditorRequested();
    /** Put this text on the clipboard. */
    void clipboardRequested(const QString& text);
    /** The face was copied (the palette shows it in its title). */
    void faceCopied(const QString& text);
    /** A copy was refused. */
    void beepRequested();
    /** Text typed or pasted into a part box (or kGouseiBox) was refused: a tab, a line break. */
    void textRefused(int column);

  private:
    void afterChange();
    void setUndoEnabled(bool on);
    void setCopied(bool on);

    std::array<PartBox, kColumns> m_boxes;
    QString m_gousei;
    bool m_copied = false;
    Kao m_lastKao;
    bool m_undoEnabled = false;
    bool m_inRandom = false;
    int m_curColumn = 0;
    bool m_cheekLink = true;
    bool m_eyeLink = true;
    bool m_tidy = true;
    bool m_enabled = true;
};

}  // namespace kao

// SPDX-License-Identifier: MIT
#pragma once

#include <QComboBox>

namespace kao {
class FaceEditor;
}

namespace windows {

/**
 * One part box (cboBuhin(i)): an editable combo box that forwards every event to the face
 * editor (typed text, a chosen entry, the list about to drop down, keys, focus) and shows
 * what the editor holds. It never changes its own text on its own.
 */
class PartCombo final : public QComboBox {
    Q_OBJECT
  public:
    /** geometry: its place in the parent, known before the box is made editable. */
    PartCombo(int column, kao::FaceEditor& editor, const QRect& geometry, QWidget* parent);

    int column() const { return m_column; }
    /** Shows the editor's list, selection and text again. formerSelection, when an entry,
        is made current first, as if it had been shown on its own before. */
    void mirrorList(int formerSelection = -1);
    /** Shows the editor's text (the list stays). */
    void mirrorText(const QString& text);
    /** Shows the selected entry. */
    void mirrorSelection(int pos);

    /** Asks the editor to tidy the list first, then drops it down. */
    void showPopup() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void makeEditable();

    int m_column;
    kao::FaceEditor& m_editor;
};

}  // namespace windows

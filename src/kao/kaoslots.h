// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QStringList>
#include <array>

#include "kao/kao.h"

namespace kao {

class FaceEditor;

/**
 * The sixteen favourite faces behind the face buttons, with the operations the buttons and
 * their popup menu run. Captions go out through captionChanged; the windows show them.
 */
class KaoSlots final : public QObject {
    Q_OBJECT
  public:
    /** Mouse button codes of a press. */
    enum Button { kNoButton = 0, kLeft = 1, kRight = 2, kMiddle = 4 };

    explicit KaoSlots(FaceEditor& editor, QObject* parent = nullptr);

    const Kao& slot(int k) const { return m_slots.at(k); }
    /** All sixteen faces, slot 0 first. */
    const std::array<Kao, kSlots>& faces() const { return m_slots; }
    /**
     * The faces as text, trimmed, in slot order, empty slots left out (what a search finds
     * in the slots).
     */
    QStringList faceTexts() const;
    /** Replaces a slot's face; the button caption changes only at refreshKaoButton(). */
    void setSlot(int k, const Kao& kao) { m_slots.at(k) = kao; }
    /** Caption of face button k as last refreshed. */
    QString caption(int k) const { return m_captions.at(k); }
    int popSlot() const { return m_popSlot; }

    /** Loads slot k into the editor and sets both buttons' caption from the editor's texts. */
    void refreshKaoButton(int k);
    /** Undo snapshot, slot k into the editor, copy (FaceEditor::copyGousei(toClipboard)). */
    void pickKao(int k, bool toClipboard = true);
    /** Mouse button down on face button k with button code b. */
    void press(int k, int button) { pressFace(k, button, true); }
    /** The same press, its copy leaving the clipboard alone (pickKao's toClipboard false). */
    void pressLeavingClipboard(int k, int button) { pressFace(k, button, false); }
    /** Popup: store the face being edited into PopSlot. */
    void writeToPopSlot();
    /**
     * Stores the face into slot k as the popup's write does: the old face becomes the undo
     * snapshot, both buttons show the new one, the palette re-measures.
     */
    void writeFace(int k, const Kao& kao);
    /**
     * Stores the face into slot k from elsewhere than the editor (the picker): both buttons
     * show it and the palette re-measures, while the face being composed and its undo
     * snapshot stay as they are.
     */
    void registerFace(int k, const Kao& kao);
    /** Popup: empty PopSlot. */
    void clearPopSlot();
    /** Bulk load: every slot replaced and refreshed in order, then a re-measure request. */
    void replaceAll(const std::array<Kao, kSlots>& faces);

  signals:
    void captionChanged(int k, const QString& caption);
    /** A left press: button k shows the drag pointer. */
    void dragStarted(int k);
    /** A right press: show the slot popup at the mouse position. */
    void popupRequested(int k);
    /** A caption width may have changed: the palette re-measures. */
    void remeasureRequested();

  private:
    void pressFace(int k, int button, bool toClipboard);

    FaceEditor& m_editor;
    std::array<Kao, kSlots> m_slots;
    std::array<QString, kSlots> m_captions;
    int m_popSlot = 0;
};

}  // namespace kao

// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <memory>

#include "desktop/autostart.h"
#include "desktop/desktop.h"

namespace kao {
class FaceEditor;
class FaceHistory;
class KaoSlots;
}  // namespace kao

namespace windows {

class PickerModel;
class PickerWindow;

/**
 * The keyboard picker at work: notes where the user was typing, shows the slots' and the
 * history's faces, and sends the one picked there. The window is made the first time it is
 * opened, never at start-up.
 */
class Picker final : public QObject {
    Q_OBJECT
  public:
    Picker(kao::FaceEditor& editor, kao::KaoSlots& faceSlots, kao::FaceHistory& history,
           desktop::Desktop& desktop, QObject* parent = nullptr);
    ~Picker() override;

    /**
     * Notes the window the user is typing in, lists the faces as they are now and shows the
     * picker with the keyboard focus, at the pointer where the platform lets us place it.
     * Opened again while open, it only takes the focus back. startupToken: the startup id
     * or activation token of the start that asked for it, if any.
     */
    void open(const QByteArray& startupToken = {});
    /** The window; nullptr before the first open(). */
    PickerWindow* window() const { return m_window.get(); }
    PickerModel& model() const { return *m_model; }

  signals:
    /** The window was shown by open(), the faces listed and the list focused. */
    void opened();
    /** A pick went out: pasted into the noted window, or left on the clipboard with a hint. */
    void pickDelivered(bool pasted);

  private:
    void picked(int row);
    void buildMenu();
    desktop::Autostart autostart() const;

    kao::FaceEditor& m_editor;
    kao::KaoSlots& m_slots;
    kao::FaceHistory& m_history;
    desktop::Desktop& m_desktop;
    std::unique_ptr<PickerModel> m_model;
    std::unique_ptr<PickerWindow> m_window;
    desktop::TypingTarget m_target;
};

}  // namespace windows

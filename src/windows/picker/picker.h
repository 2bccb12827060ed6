// SPDX-License-Identifier: MIT
#pragma once

#include <QKeyCombination>
#include <QObject>
#include <functional>
#include <memory>

#include "desktop/desktop.h"
#include "desktop/session/autostart.h"
#include "desktop/shortcut/gnomekeybinding.h"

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

    /** How long the notice shown instead of the picker stays. */
    static constexpr int kBusyNoticeMs = 8000;

    /**
     * Notes the window the user is typing in, lists the faces as they are now and shows the
     * picker with the keyboard focus, at the pointer where the platform lets us place it.
     * Opened again while open, it only takes the focus back. startupToken: the startup id
     * or activation token of the start that asked for it, if any. While a box of the
     * program's waits for an answer the picker does not open: the box is raised, without
     * the focus, with busyText() beside it (refused()).
     */
    void open(const QByteArray& startupToken = {});
    /** What the notice beside a waiting box says. */
    static QString busyText();
    /** The window; nullptr before the first open(). */
    PickerWindow* window() const { return m_window.get(); }
    PickerModel& model() const { return *m_model; }
    /** The chord the desktop opens the picker with; Ctrl+Alt+K until told. */
    void setShortcut(QKeyCombination chord) { m_shortcut = chord; }
    /** Who decides whether the menu offers to write GNOME's keybinding; asked when the
        window is first made. */
    void setKeybindingOffer(desktop::KeybindingOffer offer) {
        m_keybindingOffer = std::move(offer);
    }

  signals:
    /** The window was shown by open(), the faces listed and the list focused. */
    void opened();
    /** open() found a box of ours waiting for an answer and raised it instead. */
    void refused();
    /** A pick went out: pasted into the noted window, or left on the clipboard with a hint. */
    void pickDelivered(bool pasted);
    /** The pick went straight into program's field through the input method. */
    void committedThroughInputMethod(const QString& face, const QString& program);

  private:
    void picked(int row);
    void buildMenu();
    desktop::Autostart autostart() const;
    void addGnomeKeybindingCommand();
    void writeGnomeKeybinding(std::function<void()> answered);
    void writeGnomeKeybinding(const desktop::GnomeKeybindingEntry& entry,
                              std::function<void()> answered);

    kao::FaceEditor& m_editor;
    kao::KaoSlots& m_slots;
    kao::FaceHistory& m_history;
    desktop::Desktop& m_desktop;
    std::unique_ptr<PickerModel> m_model;
    std::unique_ptr<PickerWindow> m_window;
    desktop::TypingTarget m_target;
    QKeyCombination m_shortcut;
    desktop::KeybindingOffer m_keybindingOffer = desktop::gnomeKeybindingOffer();
    desktop::GnomeKeybinding* m_gnomeKeybinding = nullptr;
};

}  // namespace windows

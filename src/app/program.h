// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/handovermessage.h"
#include "desktop/desktop.h"
#include "kao/kao.h"
#include "store/user/sentcounts.h"

class QWidget;

namespace kao {
class FaceEditor;
class FaceHistory;
class KaoSlots;
class RandomSource;
}  // namespace kao
namespace store {
class SettingsStore;
class UserFaces;
}  // namespace store
namespace windows {
class Dialogs;
class FaceExchange;
class MainWindow;
class Picker;
class PickerSearch;
class PasteTarget;
class RemotePalette;
class ViewModes;
}  // namespace windows

namespace app {

class HandOverServer;
class SingleInstance;
class TermSignal;

/**
 * The running program: the face editor, the slots, the store, the desktop and the windows,
 * with the start-up sequence and the one shutdown every way of quitting ends in.
 */
class Program final : public QObject {
    Q_OBJECT
  public:
    /** Ends the process; tests replace it to run the whole shutdown in-process. */
    using ExitFunction = std::function<void(int code)>;

    /** Without a desktop the platform's own is made. */
    explicit Program(std::unique_ptr<desktop::Desktop> desktop = nullptr,
                     QObject* parent = nullptr);
    ~Program() override;

    /**
     * The start-up sequence, then the command of the command line; false when the user chose
     * to end at the second-instance check. The copy that holds the single-instance lock
     * takes commands from later starts (HandOverServer).
     */
    bool startUp(Command command = Command::None);
    /**
     * Carries out a command of the command line, this start's or one handed over; a window
     * it shows takes the focus with startupToken, the start's own startup token, if any.
     */
    void carryOut(Command command, const QByteArray& startupToken = {});
    /**
     * Asks the desktop for the picker's chord (stored, else Ctrl+Alt+K) and, once the desktop
     * has answered, says on standard error where it was registered. Start-up runs it once the
     * first window is on screen.
     */
    void registerShortcut();
    /** Stores everything, closes the other windows and ends the process. */
    void shutDown();
    /**
     * The storing steps of the shutdown without any message box; the windows stay as they
     * are (logging out; SIGTERM, which then ends the process).
     */
    void storeQuietly();

    /** How long after a change of the faces, lists or last face they are written. */
    static constexpr int kSaveDelayMs = 1500;

    void setExitFunction(ExitFunction exit) { m_exit = std::move(exit); }
    /** True once the shutdown has ended the program; nothing runs after that. */
    bool hasEnded() const { return m_ended; }
    QDateTime initDate() const { return m_initDate; }

    kao::FaceEditor& editor() const { return *m_editor; }
    kao::KaoSlots& faceSlots() const { return *m_slots; }
    kao::FaceHistory& history() const { return *m_history; }
    /** The keyboard picker; nullptr until it is first asked for. */
    windows::Picker* picker() const { return m_picker.get(); }
    windows::PickerSearch* pickerSearch() const { return m_pickerSearch.get(); }
    store::SettingsStore& store() const { return *m_store; }
    /** The user's faces and readings, shared by the picker, the exchange and the dialogs. */
    store::UserFaces& userFaces() const { return *m_userFaces; }
    windows::Dialogs& dialogs() const { return *m_dialogs; }
    windows::MainWindow& mainWindow() const { return *m_main; }
    windows::RemotePalette& palette() const { return *m_palette; }
    windows::PasteTarget& pasteTarget() const { return *m_pasteTarget; }
    windows::ViewModes& viewModes() const { return *m_views; }
    /** The desktop the faces go out through. */
    desktop::Desktop& desktop() const { return *m_desktop; }
    /** The hand-over's socket, while this copy listens; nullptr otherwise (and before the
        first frame). */
    HandOverServer* handOverServer() const { return m_handOver; }
    /** Whether the set-up that waits for the first frame has run. */
    bool isPastFirstFrame() const { return m_pastFirstFrame; }

  signals:
    /** The picker was asked for (a command of the command line). */
    void pickRequested();
    /** The first window is on screen: the hand-over listens, the desktop and the chord are
        being asked for. */
    void pastFirstFrame();
    /** The desktop has answered how paste keys go (after pastFirstFrame). */
    void desktopStarted(desktop::PasteKeysWay way);

  private:
    enum class Mode { Interactive, Quiet };
    void storeAll(Mode mode);
    void storeUserData(const kao::Kao& lastKao);
    void saveSoon();
    void saveNow();
    void reportStoreAtStartUp();
    /** What talks to other processes: the hand-over, the desktop's probes, the chord. */
    void setUpAfterFirstFrame();
    void sayOnce(const QString& line);
    void tellWhenIdle(const QString& text);
    QWidget* shownWindow() const;
    void end(int code);
    void setTitle(const QString& prefix);
    /** The picker's chord: the stored one, else Ctrl+Alt+K. */
    QKeyCombination pickerChord() const;

    std::unique_ptr<store::SettingsStore> m_store;
    std::unique_ptr<desktop::Desktop> m_desktop;
    std::unique_ptr<kao::RandomSource> m_random;
    std::unique_ptr<kao::FaceEditor> m_editor;
    std::unique_ptr<kao::KaoSlots> m_slots;
    std::unique_ptr<kao::FaceHistory> m_history;
    std::unique_ptr<store::UserFaces> m_userFaces;
    std::unique_ptr<windows::Dialogs> m_dialogs;
    std::unique_ptr<windows::PasteTarget> m_pasteTarget;
    std::unique_ptr<windows::MainWindow> m_main;
    std::unique_ptr<windows::RemotePalette> m_palette;
    std::unique_ptr<windows::ViewModes> m_views;
    std::unique_ptr<windows::Picker> m_picker;
    std::unique_ptr<windows::PickerSearch> m_pickerSearch;
    store::SentCounts m_sentCounts;
    std::unique_ptr<windows::FaceExchange> m_exchange;
    std::unique_ptr<SingleInstance> m_instance;
    TermSignal* m_term = nullptr;
    HandOverServer* m_handOver = nullptr;
    QDateTime m_initDate;
    // One write shortly after the user's data changed, so a crash or a kill loses little.
    QTimer m_saveTimer;
    ExitFunction m_exit;
    bool m_ended = false;
    bool m_pastFirstFrame = false;
    // A failed write was shown, or at start-up that none can succeed; reset by a success.
    bool m_saveFailureShown = false;
    // The desktop's answer about the chord, once it came, and the picker's menu waiting for
    // it to know whether to offer GNOME's own keybinding.
    std::optional<desktop::ShortcutAnswer> m_shortcutAnswer;
    std::vector<std::function<void(const desktop::ShortcutAnswer&)>> m_awaitingShortcut;
};

}  // namespace app

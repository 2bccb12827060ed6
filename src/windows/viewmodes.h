// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace store {
class SettingsStore;
}

namespace windows {

class Dialogs;
class MainWindow;
class RemotePalette;

/**
 * The three view modes that tie the main window and the palette together: main only (full
 * height), both (compact main window beside the palette), palette only. Binds the commands
 * of both windows that switch between them, and picks the mode at start-up. Also binds what
 * one window does for the other: a face held on the palette hides the main window's drag
 * handle, and a drop from that handle that was refused or failed is told on the palette.
 */
class ViewModes final : public QObject {
    Q_OBJECT
  public:
    enum class Mode { MainOnly, Both, RConOnly };

    ViewModes(MainWindow& main, RemotePalette& palette, Dialogs& dialogs,
              store::SettingsStore& store, QObject* parent = nullptr);

    /** Always-on-top off, palette hidden, main window shown at full height. */
    void showMainOnly();
    /** Palette shown, main window shown at compact height. */
    void showBoth();
    /** Palette shown, main window hidden (at full height). */
    void showRConOnly();
    void show(Mode mode);

    /**
     * Start-up: the provisional view from "formrcon" "mmain", with its store correction.
     * The mode is only noted: the settlement that follows always shows a whole mode of its
     * own, so the windows appear once, in their settled mode.
     */
    void provisionalView();
    /** The mode the provisional view chose, if any. */
    std::optional<Mode> provisionalMode() const { return m_provisional; }
    /** Start-up: the final view from "formmain" "rcon" and "formrcon" "mmain"; never both
        windows hidden. Returns the mode shown. */
    Mode settleView();

  private:
    void hideMainCommand();
    void rconCommand();
    void paletteMainCommand();

    MainWindow& m_main;
    RemotePalette& m_palette;
    Dialogs& m_dialogs;
    store::SettingsStore& m_store;
    std::optional<Mode> m_provisional;
};

/** The provisional view at start-up, from "formrcon" "mmain" as stored. */
struct ProvisionalView {
    /** "True": both windows; "False": the palette only; anything else: none yet. */
    std::optional<ViewModes::Mode> mode;
    /** The palette alone is also stored as "formmain" "rcon" True. */
    bool storeRCon = false;
};
ProvisionalView provisionalViewFor(const QString& mmain);

/** The settled view at start-up, from "formmain" "rcon" and "formrcon" "mmain". */
struct SettledView {
    ViewModes::Mode mode = ViewModes::Mode::MainOnly;
    /** The main window's place in the view; never both windows hidden. */
    bool mmain = true;
    /** mmain was corrected and is stored True. */
    bool storeMMain = false;
};
SettledView settledViewFor(bool rcon, bool mmain);

}  // namespace windows

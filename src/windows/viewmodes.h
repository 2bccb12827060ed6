#pragma once

#include <QObject>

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
 * of both windows that switch between them, and picks the mode at start-up.
 */
class ViewModes final : public QObject {
    Q_OBJECT
  public:
    ViewModes(MainWindow& main, RemotePalette& palette, Dialogs& dialogs,
              store::SettingsStore& store, QObject* parent = nullptr);

    /** Always-on-top off, palette hidden, main window shown at full height. */
    void showMainOnly();
    /** Palette shown, main window shown at compact height. */
    void showBoth();
    /** Palette shown, main window hidden (at full height). */
    void showRConOnly();

    /** Start-up: the provisional view from "formrcon" "mmain". */
    void provisionalView();
    /** Start-up: the final view from "formmain" "rcon" and "formrcon" "mmain"; never both
        windows hidden. */
    void settleView();

  private:
    void hideMainCommand();
    void rconCommand();
    void paletteMainCommand();

    MainWindow& m_main;
    RemotePalette& m_palette;
    Dialogs& m_dialogs;
    store::SettingsStore& m_store;
};

}  // namespace windows

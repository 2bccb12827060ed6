// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <array>

#include "kao/kao.h"
#include "windows/dialogs/filecommand.h"

namespace kao {
class FaceEditor;
class KaoSlots;
}  // namespace kao
namespace store {
class SettingsStore;
class UserFaces;
}  // namespace store

namespace windows {

class FileDialog;
class PartsEditor;
class AboutWindow;

/**
 * The modeless windows opened from the main window and the palette: file dialog, parts
 * editor, About. Each exists at most once, is created when first shown and discarded when
 * closed. Also holds the file dialog's working set, which outlives the dialog.
 */
class Dialogs final : public QObject {
    Q_OBJECT
  public:
    /** userFaces: the readings a face list is written with. */
    Dialogs(kao::FaceEditor& editor, kao::KaoSlots& kaoSlots, store::SettingsStore& store,
            const store::UserFaces& userFaces, QObject* parent = nullptr);
    ~Dialogs() override;

    /** Shows the file dialog (loading it if it is not open) for one of the four commands. */
    void showFile(FileCommand command);
    /** Shows the parts editor for the editor's current column, or brings it forward. */
    void showPartsEditor();
    /** Shows the About window, or brings it forward. */
    void showAbout();
    /** Opens the help page; every failure is ignored. */
    void openHelp();

    /** Close the window if it is open, running its close handling. */
    void closeAbout();
    void closePartsEditor();
    void closeFile();

    FileDialog* fileDialog() const;
    PartsEditor* partsEditor() const;
    AboutWindow* aboutWindow() const;

    /** The file dialog's working set of sixteen faces. */
    std::array<kao::Kao, kao::kSlots>& fileKao() { return m_fileKao; }
    bool fullPreview() const { return m_fullPreview; }
    void setFullPreview(bool on) { m_fullPreview = on; }

  private:
    kao::FaceEditor& m_editor;
    kao::KaoSlots& m_slots;
    store::SettingsStore& m_store;
    const store::UserFaces& m_userFaces;
    std::array<kao::Kao, kao::kSlots> m_fileKao;
    bool m_fullPreview = false;
    QPointer<FileDialog> m_file;
    QPointer<PartsEditor> m_parts;
    QPointer<AboutWindow> m_about;
};

}  // namespace windows

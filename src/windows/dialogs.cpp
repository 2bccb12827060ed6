#include "dialogs.h"

// Placeholder until the dialogs land: the main window can already wire its menus.
namespace windows {

Dialogs::Dialogs(kao::FaceEditor& editor, kao::KaoSlots& kaoSlots, store::SettingsStore& store,
                 QObject* parent)
    : QObject(parent), m_editor(editor), m_slots(kaoSlots), m_store(store) {}
Dialogs::~Dialogs() = default;
void Dialogs::showFile(FileCommand) {}
void Dialogs::showPartsEditor() {}
void Dialogs::showAbout() {}
void Dialogs::openHelp() {}
void Dialogs::closeAbout() {}
void Dialogs::closePartsEditor() {}
void Dialogs::closeFile() {}
FileDialog* Dialogs::fileDialog() const { return nullptr; }
PartsEditor* Dialogs::partsEditor() const { return nullptr; }
AboutWindow* Dialogs::aboutWindow() const { return nullptr; }

}  // namespace windows

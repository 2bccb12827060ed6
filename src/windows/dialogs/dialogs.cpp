// SPDX-License-Identifier: MIT
#include "windows/dialogs/dialogs.h"

#include "windows/dialogs/aboutwindow.h"
#include "windows/dialogs/filedialog.h"
#include "windows/dialogs/help.h"
#include "windows/dialogs/partseditor.h"

namespace windows {

namespace {
void bringForward(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}
}  // namespace

Dialogs::Dialogs(kao::FaceEditor& editor, kao::KaoSlots& kaoSlots, store::SettingsStore& store,
                 const store::UserFaces& userFaces, QObject* parent)
    : QObject(parent),
      m_editor(editor),
      m_slots(kaoSlots),
      m_store(store),
      m_userFaces(userFaces) {}

Dialogs::~Dialogs() {
    // The windows have no parent widget; they go with the object that made them.
    delete m_file.data();
    delete m_parts.data();
    delete m_about.data();
}

void Dialogs::showFile(FileCommand command) {
    if (command == FileCommand::Open || command == FileCommand::PartSave) m_fullPreview = true;
    if (command == FileCommand::Save) m_fullPreview = false;
    if (!m_file) {
        m_file = new FileDialog(m_editor, m_slots, m_store, m_userFaces, m_fileKao, m_fullPreview);
        // Forget the window as soon as it has closed, before its deletion comes round.
        connect(m_file, &FileDialog::closed, this, [this] { m_file = nullptr; });
    }
    bringForward(m_file);
    m_file->applyCommand(command);
}

void Dialogs::showPartsEditor() {
    if (!m_parts) {
        m_parts = new PartsEditor(m_editor, m_store);
        connect(m_parts, &PartsEditor::closed, this, [this] { m_parts = nullptr; });
    }
    bringForward(m_parts);
}

void Dialogs::showAbout() {
    if (!m_about) {
        m_about = new AboutWindow(m_store);
        connect(m_about, &AboutWindow::closed, this, [this] { m_about = nullptr; });
    }
    bringForward(m_about);
}

void Dialogs::openHelp() {
    openHelpPage();
}

void Dialogs::closeAbout() {
    if (m_about) m_about->close();
}

void Dialogs::closePartsEditor() {
    if (m_parts) m_parts->close();
}

void Dialogs::closeFile() {
    if (m_file) m_file->close();
}

FileDialog* Dialogs::fileDialog() const {
    return m_file;
}
PartsEditor* Dialogs::partsEditor() const {
    return m_parts;
}
AboutWindow* Dialogs::aboutWindow() const {
    return m_about;
}

}  // namespace windows

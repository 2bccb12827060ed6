// SPDX-License-Identifier: MIT
#pragma once

#include <array>

#include "kao/kao.h"
#include "windows/dialogs/toolwindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kao {
class FaceEditor;
}
namespace store {
class SettingsStore;
}

namespace windows {

/**
 * The parts editor ("frmBuhin"): sixteen boxes showing the first sixteen entries of one
 * column's list, eight indicator labels choosing the column. The main window's part boxes
 * are disabled while it is open.
 */
class PartsEditor final : public ToolWindow {
    Q_OBJECT
  public:
    /** Runs the load handling: part boxes disabled, title, position, the current column. */
    PartsEditor(kao::FaceEditor& editor, store::SettingsStore& store, QWidget* parent = nullptr);
    ~PartsEditor() override;

    /** Shows the current column's first sixteen entries; clears the pending-edit flag. */
    void loadColumn();
    /** Writes the sixteen boxes into the current column's list; clears the pending-edit flag. */
    void applyColumn();
    /** Switches to another column, storing this one's boxes first. */
    void chooseColumn(int column);
    /** True while the boxes hold edits not yet written to the list. */
    bool dirty() const { return m_dirty; }

  protected:
    void closeHandling() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void highlight(int column, bool on);

    kao::FaceEditor& m_editor;
    store::SettingsStore& m_store;
    std::array<QLabel*, kao::kColumns> m_lblIndi{};
    std::array<QLineEdit*, kao::kStoredEntries> m_txtData{};
    QPushButton* m_cmdReload = nullptr;
    QPushButton* m_cmdClose = nullptr;
    bool m_dirty = false;
};

}  // namespace windows

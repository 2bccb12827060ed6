#pragma once

#include <QStringList>
#include <array>

#include "dialogs.h"
#include "kao/kao.h"
#include "toolwindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QAction;
class QPushButton;

namespace windows {

/**
 * The face file dialog ("frmFile"): previews the sixteen faces of a file, takes all of them
 * or one, saves the working set, writes single positions and deletes files. Works on the
 * working set it is given, which outlives the dialog.
 */
class FileDialog final : public ToolWindow {
    Q_OBJECT
  public:
    /** Runs the load handling: title, position, the stored drive and directory. */
    FileDialog(kao::FaceEditor& editor, kao::KaoSlots& kaoSlots, store::SettingsStore& store,
               std::array<kao::Kao, kao::kSlots>& fileKao, const bool& fullPreview,
               QWidget* parent = nullptr);
    ~FileDialog() override;

    /** Applies an opening command's effects: visible button, disabled popup item, labels, memo. */
    void applyCommand(FileCommand command);

    /** The directory shown by the directory list (and listed by the file list). */
    QString directory() const { return m_dir; }
    /** Shows a directory; false, and nothing changes, when it cannot be listed. */
    bool setDirectory(const QString& path);
    /** The drive list's current volume (its root path). */
    QString drive() const;
    /** Chooses a volume by its root path and shows its root; false when it is not mounted. */
    bool setDrive(const QString& root);
    /** The volumes the drive list offers. */
    QStringList drives() const;

    /** Directory, separator, file name box: the path every command works on. */
    QString currentPath() const;

    /**
     * Reads a whole face file into the working set and the preview; false on failure. The
     * bulk load is offered only after a read that went to the end.
     */
    bool readKaoFile(const QString& path);
    /** Reads only author and memo; on failure the dialog closes. */
    bool readKaoFileHeader(const QString& path);
    /** Writes the working set, asking before overwriting or losing characters. */
    bool writeKaoFile(const QString& path);
    /** Lists the directory's face files again, keeping the selection. */
    void refreshFiles();

    /** The version line of the file last read. */
    QString versionRead() const { return m_version; }

  protected:
    void closeHandling() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void loadHandling();
    void fillDrives();
    void fillDirectories();
    void setPreview(int k);
    void setFileTitle(const QString& author);
    void fileChosen(int row);
    void preview();
    void save();
    void bulkLoad();
    void deleteFile();
    void popSave();
    void popLoad();
    void failed();
    bool saveMode() const;
    void setWholeFileShown(bool shown);

    kao::FaceEditor& m_editor;
    kao::KaoSlots& m_slots;
    store::SettingsStore& m_store;
    std::array<kao::Kao, kao::kSlots>& m_fileKao;
    const bool& m_fullPreview;

    QPushButton* m_cmdPre = nullptr;
    QLineEdit* m_txtMemo = nullptr;
    std::array<QLabel*, kao::kSlots> m_lblKao{};
    QListWidget* m_dirPcr = nullptr;
    QComboBox* m_drvPcr = nullptr;
    QListWidget* m_filPcr = nullptr;
    QLineEdit* m_txtFilename = nullptr;
    QPushButton* m_cmdAll = nullptr;
    QPushButton* m_cmdSave = nullptr;
    QPushButton* m_cmdDel = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QMenu* m_mnuPop = nullptr;
    QAction* m_mnuPopSave = nullptr;
    QAction* m_mnuPopLoad = nullptr;

    QString m_dir;
    QStringList m_files;
    int m_popPos = 0;
    QString m_author;
    QString m_version;
    // A file read whole into the preview since "読込(&O)..." opened the dialog: only then
    // does the bulk load have something to take.
    bool m_wholeFileShown = false;
};

}  // namespace windows

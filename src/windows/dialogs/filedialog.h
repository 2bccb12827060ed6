// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <array>
#include <memory>

#include "kao/kao.h"
#include "windows/dialogs/filecommand.h"
#include "windows/dialogs/toolwindow.h"

class QComboBox;
class QIcon;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QAction;
class QPushButton;
class QTimer;

namespace kao {
class FaceEditor;
class KaoSlots;
}  // namespace kao
namespace store {
class SettingsStore;
class UserFaces;
}  // namespace store

namespace windows {

class FolderScan;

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
               const store::UserFaces& userFaces, std::array<kao::Kao, kao::kSlots>& fileKao,
               const bool& fullPreview, QWidget* parent = nullptr);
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
    QString shownFile(int row) const;

    /**
     * Reads a whole face file into the working set and the preview; false on failure. The
     * bulk load is offered only after a read that went to the end.
     */
    bool readKaoFile(const QString& path);
    /** Reads only author and memo; on failure the dialog closes. */
    bool readKaoFileHeader(const QString& path);
    /** Writes the working set, asking before overwriting or losing characters. */
    bool writeKaoFile(const QString& path);
    /** Where the faces go as a UTF-8 list instead of the face file at `path`: name.txt. */
    static QString faceListPath(const QString& path);
    /** The working set's faces, with the user's readings, as a UTF-8 face list. */
    bool writeFaceList(const QString& listPath);
    /**
     * Lists the directory's face files again, keeping the selection. A large folder is listed
     * off the window thread and the list follows when that is done.
     */
    void refreshFiles();
    /** Whether a listing of the folder is still on its way or being put into the lists. */
    bool isListing() const;

    /** The version line of the file last read. */
    QString versionRead() const { return m_version; }

  protected:
    void closeHandling() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void loadHandling();
    void fillDrives();
    bool chooseDirectory(const QString& path);
    void fillDirectories();
    void addFolder(const QString& path, const QString& text, const QIcon& icon, int depth);
    void scan();
    void scanFinished();
    void showFiles(const QStringList& files);
    bool mendFiles(const QStringList& files);
    void replaceFiles(const QStringList& files);
    void fillFiles();
    void reselectIn(int first, int end);
    bool filesShown() const;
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
    const store::UserFaces& m_userFaces;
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
    // What the file list shows, or will once its rows have caught up: rows below m_synced show
    // their name of m_files.
    QStringList m_files;
    // The name last chosen from the list, as the folder holds it (store::decodeFileName).
    QString m_chosenFile;
    int m_synced = 0;
    bool m_blanked = false;  // the rows in sight below the new names were blanked
    std::unique_ptr<FolderScan> m_scan;
    int m_depth = 0;              // of the subfolders in the folder list
    bool m_foldersShown = false;  // the subfolders of m_dir are in the folder list
    QTimer* m_fill = nullptr;
    QString m_reselect;  // the file selected when the list was replaced
    int m_reselectRow = -1;
    int m_popPos = 0;
    QString m_author;
    QString m_version;
    // A file read whole into the preview since "読込(&O)..." opened the dialog: only then
    // does the bulk load have something to take.
    bool m_wholeFileShown = false;
};

}  // namespace windows

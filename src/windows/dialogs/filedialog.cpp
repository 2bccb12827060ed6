// SPDX-License-Identifier: MIT
#include "windows/dialogs/filedialog.h"

#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QStorageInfo>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "kao/faceeditor.h"
#include "kao/kaoslots.h"
#include "store/files/facefile.h"
#include "store/files/filename.h"
#include "store/ime/imedictionary.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "store/user/userfaces.h"
#include "store/user/userreadings.h"
#include "windows/dialogs/folderscan.h"
#include "windows/kit/fonts.h"
#include "windows/kit/prompts.h"
#include "windows/kit/twips.h"
#include "windows/kit/windowplace.h"

namespace windows {

using store::Area;
namespace keys = store::keys;

namespace {

const QString kBadName = QStringLiteral("ファイル名を正しく入力してください。");
constexpr int kMemoLength = 256;
constexpr std::array<int, 4> kLabelLefts{90, 1530, 2970, 4410};
constexpr std::array<int, 4> kLabelTops{360, 630, 900, 1170};
// A large listing goes into the list in steps of about this long, so the window keeps
// answering while it fills.
constexpr int kFillStepMs = 8;
constexpr int kFillChunk = 500;
// Deleting 100,000 list items at once holds the window up for 30 to 70 ms: a list longer than
// this is emptied from its end in steps, its first rows showing the new names meanwhile.
constexpr int kRetireChunk = 4096;
// Rows below the new names that may be in sight while the rest of the old list goes.
constexpr int kBlankRows = 256;
// A save or a delete changes a few names: the list is mended where they are, keeping its
// scroll position, instead of being filled again.
constexpr qsizetype kMendLimit = 256;

QString myData() {
    return QStringLiteral("my data  ") +
           QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

}  // namespace

FileDialog::FileDialog(kao::FaceEditor& editor, kao::KaoSlots& kaoSlots,
                       store::SettingsStore& store, const store::UserFaces& userFaces,
                       std::array<kao::Kao, kao::kSlots>& fileKao, const bool& fullPreview,
                       QWidget* parent)
    : ToolWindow(parent),
      m_editor(editor),
      m_slots(kaoSlots),
      m_store(store),
      m_userFaces(userFaces),
      m_fileKao(fileKao),
      m_fullPreview(fullPreview) {
    setObjectName(QStringLiteral("frmFile"));
    buildControls();
    loadHandling();
}

FileDialog::~FileDialog() = default;

void FileDialog::buildControls() {
    setFont(pGothicFont(9));
    setFixedSize(twipsRect(0, 0, 5985, 3300).size());

    auto button = [this](const char* name, const QString& text, QRect place) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(place);
        b->setAutoDefault(false);
        return b;
    };
    m_cmdPre = button("cmdPre", QStringLiteral("プレビュー"), twipsRect(60, 60, 1095, 255));
    connect(m_cmdPre, &QPushButton::clicked, this, &FileDialog::preview);

    m_txtMemo = new QLineEdit(QStringLiteral("Memo"), this);
    m_txtMemo->setObjectName(QStringLiteral("txtMemo"));
    m_txtMemo->setAccessibleName(QStringLiteral("メモ"));
    m_txtMemo->setGeometry(twipsRect(1200, 45, 4635, 285));
    m_txtMemo->setMaxLength(kMemoLength);

    for (int k = 0; k < kao::kSlots; ++k) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblKao(%1)").arg(k));
        label->setGeometry(twipsRect(kLabelLefts[k / 4], kLabelTops[k % 4], 1410, 240));
        label->setFrameShape(QFrame::Box);
        label->setAlignment(Qt::AlignCenter);
        // Faces come from files; never let one be taken for markup.
        label->setTextFormat(Qt::PlainText);
        // On scaled screens the fallback font's line is taller than the box: "_" went under
        // the frame.
        label->setFont(fittingFont(gridFitted(terminalFont(9.75)), label->height(),
                                   label->frameWidth(), label->devicePixelRatioF()));
        label->installEventFilter(this);
        m_lblKao[k] = label;
    }

    m_dirPcr = new QListWidget(this);
    m_dirPcr->setObjectName(QStringLiteral("dirPcr"));
    m_dirPcr->setAccessibleName(QStringLiteral("フォルダー"));
    m_dirPcr->setGeometry(twipsRect(90, 1530, 1770, 1290));
    m_dirPcr->setUniformItemSizes(true);
    m_dirPcr->setIconSize(QSize(16, 16));
    connect(m_dirPcr, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { setDirectory(item->data(Qt::UserRole).toString()); });

    m_drvPcr = new QComboBox(this);
    m_drvPcr->setObjectName(QStringLiteral("drvPcr"));
    m_drvPcr->setAccessibleName(QStringLiteral("場所"));
    m_drvPcr->setGeometry(twipsRect(90, 2880, 1770, 300));
    connect(m_drvPcr, &QComboBox::activated, this,
            [this](int index) { setDirectory(m_drvPcr->itemText(index)); });

    m_filPcr = new QListWidget(this);
    m_filPcr->setObjectName(QStringLiteral("filPcr"));
    m_filPcr->setAccessibleName(QStringLiteral("顔文字ファイル"));
    m_filPcr->setGeometry(twipsRect(1980, 1530, 1770, 1680));
    m_filPcr->setUniformItemSizes(true);
    // A mouse click arrives as a row change while the button is down and a click on release;
    // handle it once, on release. Keyboard moves only change the row.
    connect(m_filPcr, &QListWidget::currentRowChanged, this, [this](int row) {
        if (QApplication::mouseButtons() == Qt::NoButton) fileChosen(row);
    });
    connect(m_filPcr, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { fileChosen(m_filPcr->row(item)); });

    m_txtFilename = new QLineEdit(QStringLiteral(".pcr"), this);
    m_txtFilename->setObjectName(QStringLiteral("txtFilename"));
    m_txtFilename->setAccessibleName(QStringLiteral("ファイル名"));
    m_txtFilename->setGeometry(twipsRect(3870, 1530, 1950, 330));
    m_txtFilename->setAlignment(Qt::AlignCenter);
    m_txtFilename->setFont(pGothicFont(11.25));

    m_cmdAll = button("cmdAll", QStringLiteral("一括読込(&O)"), twipsRect(4440, 1980, 1455, 375));
    connect(m_cmdAll, &QPushButton::clicked, this, &FileDialog::bulkLoad);
    m_cmdAll->setEnabled(false);
    m_cmdSave = button("cmdSave", QStringLiteral("保存(&S)"), twipsRect(4440, 1980, 1455, 375));
    connect(m_cmdSave, &QPushButton::clicked, this, &FileDialog::save);
    m_cmdSave->hide();
    m_cmdDel = button("cmdDel", QStringLiteral("削除(&D)"), twipsRect(4440, 2400, 1455, 375));
    connect(m_cmdDel, &QPushButton::clicked, this, &FileDialog::deleteFile);
    m_cmdCancel =
        button("cmdCancel", QStringLiteral("キャンセル(&C)"), twipsRect(4440, 2820, 1455, 375));
    connect(m_cmdCancel, &QPushButton::clicked, this, &QWidget::close);

    m_mnuPop = new QMenu(QStringLiteral("ポップアップ"), this);
    m_mnuPop->setObjectName(QStringLiteral("mnuPop"));
    m_mnuPopSave = m_mnuPop->addAction(QStringLiteral("この位置に、編集中の顔文字を上書き"), this,
                                       &FileDialog::popSave);
    m_mnuPopSave->setObjectName(QStringLiteral("mnuPopSave"));
    m_mnuPopLoad =
        m_mnuPop->addAction(QStringLiteral("このデータのみ編集"), this, &FileDialog::popLoad);
    m_mnuPopLoad->setObjectName(QStringLiteral("mnuPopLoad"));

    m_fill = new QTimer(this);
    m_fill->setSingleShot(true);
    connect(m_fill, &QTimer::timeout, this, &FileDialog::fillFiles);

    m_dir = QDir::currentPath();
    fillDrives();
    const int current = m_drvPcr->findText(QStorageInfo(m_dir).rootPath());
    m_drvPcr->setCurrentIndex(current >= 0 ? current : 0);
}

void FileDialog::loadHandling() {
    setWindowTitle(kao::appTitle() + QStringLiteral("　ファイル"));
    placeWindow(*this, m_store, keys::kFormFile, 1, 4);
    // A stored drive or directory that has gone leaves the lists where they are. The folder
    // is listed once, where the dialog ends up.
    const QString drive = m_store.read(Area::Picoran, keys::kFormFile, keys::kDrive, {});
    if (const int index = m_drvPcr->findText(drive); !drive.isEmpty() && index >= 0) {
        m_drvPcr->setCurrentIndex(index);
        chooseDirectory(drive);
    }
    chooseDirectory(m_store.read(Area::Picoran, keys::kFormFile, keys::kPath, {}));
    fillDirectories();
    scan();
}

void FileDialog::applyCommand(FileCommand command) {
    const bool save = command != FileCommand::Open;
    m_cmdSave->setVisible(save);
    m_cmdAll->setVisible(!save);
    m_mnuPopSave->setEnabled(save);
    m_mnuPopLoad->setEnabled(!save);
    switch (command) {
        case FileCommand::New:
            break;
        case FileCommand::Open:
            for (QLabel* label : m_lblKao) label->clear();
            m_txtMemo->clear();
            setWholeFileShown(false);
            break;
        case FileCommand::Save:
            for (int k = 0; k < kao::kSlots; ++k) {
                m_fileKao[k] = m_slots.slot(k);
                setPreview(k);
            }
            m_txtMemo->setText(myData());
            break;
        case FileCommand::PartSave:
            m_txtMemo->setText(myData());
            break;
    }
}

bool FileDialog::saveMode() const {
    return !m_cmdSave->isHidden();
}

// --- drive, directory and file lists ------------------------------------------------------

QStringList FileDialog::drives() const {
    QStringList out;
    for (int i = 0; i < m_drvPcr->count(); ++i) out << m_drvPcr->itemText(i);
    return out;
}

QString FileDialog::drive() const {
    return m_drvPcr->currentText();
}

void FileDialog::fillDrives() {
    QStringList roots{QDir::rootPath(), QStorageInfo(m_dir).rootPath()};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && QFileInfo(volume.rootPath()).isDir())
            roots << volume.rootPath();
    }
    roots.removeAll(QString());
    roots.sort();
    roots.removeDuplicates();
    m_drvPcr->addItems(roots);
}

bool FileDialog::setDrive(const QString& root) {
    const int index = m_drvPcr->findText(root);
    if (index < 0) return false;
    m_drvPcr->setCurrentIndex(index);
    setDirectory(root);
    return true;
}

bool FileDialog::chooseDirectory(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir() || !info.isReadable()) return false;
    m_dir = QDir::cleanPath(info.absoluteFilePath());
    return true;
}

bool FileDialog::setDirectory(const QString& path) {
    if (!chooseDirectory(path)) return false;
    fillDirectories();
    // No file of the folder left is selected in the next one.
    {
        const QSignalBlocker block(m_filPcr);
        m_filPcr->setCurrentRow(-1);
    }
    replaceFiles({});
    m_reselect.clear();
    m_reselectRow = -1;
    scan();
    return true;
}

void FileDialog::fillDirectories() {
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    QStringList chain;
    for (QDir d(m_dir);;) {
        chain.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp()) break;
    }
    QSignalBlocker block(m_dirPcr);
    m_dirPcr->clear();
    for (int i = 0; i < chain.size(); ++i) {
        const QString name = QFileInfo(chain[i]).fileName();
        addFolder(chain[i], name.isEmpty() ? QDir::toNativeSeparators(chain[i]) : name, open, i);
    }
    m_dirPcr->setCurrentRow(int(chain.size()) - 1);
    // The subfolders come with the folder's listing.
    m_depth = int(chain.size());
    m_foldersShown = false;
}

void FileDialog::addFolder(const QString& path, const QString& text, const QIcon& icon, int depth) {
    auto* item = new QListWidgetItem(icon, QString(depth, QLatin1Char(' ')) + text, m_dirPcr);
    item->setData(Qt::UserRole, path);
    item->setToolTip(path);
}

void FileDialog::scan() {
    // A scan still running for another folder, or an older listing of this one, is dropped.
    m_scan = std::make_unique<FolderScan>(m_dir);
    if (m_scan->isFinished())
        scanFinished();
    else
        connect(m_scan.get(), &FolderScan::finished, this, &FileDialog::scanFinished);
}

void FileDialog::scanFinished() {
    const FolderListing& listing = m_scan->listing();
    if (!m_foldersShown) {
        const QSignalBlocker block(m_dirPcr);
        const QIcon closed = style()->standardIcon(QStyle::SP_DirIcon);
        const QDir dir(m_dir);
        for (const QString& name : listing.folders)
            addFolder(dir.filePath(name), name, closed, m_depth);
        m_foldersShown = true;
    }
    showFiles(listing.files);
}

bool FileDialog::isListing() const {
    return (m_scan && !m_scan->isFinished()) || !filesShown();
}

void FileDialog::refreshFiles() {
    scan();
}

bool FileDialog::filesShown() const {
    return m_synced == m_files.size() && m_filPcr->count() == m_files.size();
}

void FileDialog::showFiles(const QStringList& files) {
    if (files == m_files) return;  // shown, or on its way into the list
    if (filesShown() && mendFiles(files)) return;
    replaceFiles(files);
}

void FileDialog::replaceFiles(const QStringList& files) {
    if (m_filPcr->currentItem()) m_reselect = shownFile(m_filPcr->currentRow());
    m_reselectRow = m_reselect.isEmpty() ? -1 : int(files.indexOf(m_reselect));
    {
        const QSignalBlocker block(m_filPcr);
        if (m_filPcr->count() <= kRetireChunk)
            m_filPcr->clear();
        else
            m_filPcr->setCurrentRow(-1);  // its row is about to show another name
    }
    releaseNames(m_files);
    m_files = files;
    m_synced = 0;
    m_blanked = false;
    fillFiles();
}

bool FileDialog::mendFiles(const QStringList& files) {
    // Both lists are sorted alike: what changed lies between the common head and tail.
    const qsizetype shorter = std::min(m_files.size(), files.size());
    qsizetype head = 0;
    while (head < shorter && m_files[head] == files[head]) ++head;
    qsizetype tail = 0;
    while (tail < shorter - head &&
           m_files[m_files.size() - 1 - tail] == files[files.size() - 1 - tail])
        ++tail;
    const qsizetype removed = m_files.size() - head - tail;
    const qsizetype added = files.size() - head - tail;
    if (removed + added > kMendLimit) return false;
    const QString selected =
        m_filPcr->currentItem() ? shownFile(m_filPcr->currentRow()) : QString();
    const QSignalBlocker block(m_filPcr);
    for (qsizetype i = 0; i < removed; ++i) delete m_filPcr->takeItem(int(head));
    for (qsizetype i = 0; i < added; ++i)
        m_filPcr->insertItem(int(head + i), store::displayFileName(files[head + i]));
    releaseNames(m_files);
    m_files = files;
    m_synced = int(files.size());
    // The selected file stays selected; when it has gone, nothing is.
    if (!selected.isEmpty() &&
        (!m_filPcr->currentItem() || shownFile(m_filPcr->currentRow()) != selected))
        m_filPcr->setCurrentRow(int(files.indexOf(selected)));
    return true;
}

void FileDialog::reselectIn(int first, int end) {
    // The file selected before stays selected, unless the user chose another meanwhile.
    if (m_reselectRow < first || m_reselectRow >= end) return;
    if (!m_filPcr->currentItem()) m_filPcr->setCurrentRow(m_reselectRow);
    m_reselect.clear();
    m_reselectRow = -1;
}

void FileDialog::fillFiles() {
    const QSignalBlocker block(m_filPcr);
    QElapsedTimer step;
    step.start();
    const auto inStep = [&step] { return step.elapsed() < kFillStepMs; };
    const int size = int(m_files.size());
    // Rows of the list before that are in sight below the new names show nothing.
    if (!m_blanked && m_filPcr->count() > size) {
        for (int r = size; r < std::min(m_filPcr->count(), size + kBlankRows); ++r)
            m_filPcr->item(r)->setText(QString());
        m_blanked = true;
    }
    // Rows kept from the list before take the new names, top first.
    while (m_synced < std::min(m_filPcr->count(), size) && inStep()) {
        const int end = std::min({m_synced + kFillChunk, m_filPcr->count(), size});
        for (int r = m_synced; r < end; ++r)
            m_filPcr->item(r)->setText(store::displayFileName(m_files[r]));
        reselectIn(m_synced, end);
        m_synced = end;
    }
    // The rest of the list before goes from its end.
    while (m_filPcr->count() > size && inStep()) {
        const int n = std::min(kRetireChunk, m_filPcr->count() - size);
        m_filPcr->model()->removeRows(m_filPcr->count() - n, n);
    }
    // Names beyond the rows kept are added.
    while (m_synced == m_filPcr->count() && m_synced < size && inStep()) {
        const int n = std::min(kFillChunk, size - m_synced);
        QStringList shown = m_files.mid(m_synced, n);
        for (QString& name : shown) name = store::displayFileName(name);
        m_filPcr->addItems(shown);
        reselectIn(m_synced, m_synced + n);
        m_synced += n;
    }
    if (!filesShown()) {
        m_fill->start(0);
    } else {
        m_reselect.clear();
        m_reselectRow = -1;
    }
}

QString FileDialog::shownFile(int row) const {
    // A row that does not show its new name yet shows the name it had.
    if (row >= 0 && row < m_synced) return m_files[row];
    const QListWidgetItem* item = m_filPcr->item(row);
    return item ? item->text() : QString();
}

QString FileDialog::currentPath() const {
    const QString sep = QDir::separator();
    // A chosen name whose bytes are not all text shows them replaced; the path keeps them.
    QString name = m_txtFilename->text();
    if (store::hasKeptBytes(m_chosenFile) && name == store::displayFileName(m_chosenFile))
        name = m_chosenFile;
    return (m_dir.endsWith(sep) ? m_dir : m_dir + sep) + name;
}

void FileDialog::fileChosen(int row) {
    // A row that does not show its new name yet is not chosen.
    if (row < 0 || row >= m_synced) return;
    m_chosenFile = m_files[row];
    m_txtFilename->setText(store::displayFileName(m_chosenFile));
    const QString path = currentPath();
    if (m_fullPreview)
        readKaoFile(path);
    else
        readKaoFileHeader(path);
}

// --- reading and writing --------------------------------------------------------------------

void FileDialog::setPreview(int k) {
    m_lblKao[k]->setText(kao::concat(m_fileKao[k]));
}

void FileDialog::setFileTitle(const QString& author) {
    m_author = author;
    setWindowTitle(m_txtFilename->text() + QStringLiteral("   by ") + author);
}

void FileDialog::failed() {
    prompts().message(this, kBadName, Prompts::kOkExclamation, kao::appTitle());
}

bool FileDialog::readKaoFile(const QString& path) {
    store::FaceFileData read;
    read.faces = m_fileKao;
    const store::FaceFileProgress progress = store::readFaceFilePart(path, &read);
    if (!progress.opened) {
        failed();
        return false;
    }
    // The working set may now hold a mix of two files; faces read before a failure stay in
    // it and on their labels.
    m_fileKao = read.faces;
    for (int k = 0; k < progress.faces(); ++k) setPreview(k);
    if (progress.hasAuthor()) setFileTitle(read.author);
    if (progress.hasMemo()) m_txtMemo->setText(read.memo);
    setWholeFileShown(progress.complete());
    if (!progress.complete()) {
        failed();
        return false;
    }
    m_version = read.version;
    return true;
}

void FileDialog::setWholeFileShown(bool shown) {
    m_wholeFileShown = shown;
    m_cmdAll->setEnabled(shown);
}

bool FileDialog::readKaoFileHeader(const QString& path) {
    store::FaceFileHeader header;
    const store::FaceFileProgress progress = store::readFaceFileHeader(path, &header);
    if (progress.hasAuthor()) setFileTitle(header.author);
    if (progress.hasMemo()) m_txtMemo->setText(header.memo);
    if (!progress.complete()) {
        close();
        return false;
    }
    m_version = header.version;
    return true;
}

bool FileDialog::writeKaoFile(const QString& path) {
    if (store::isPlainFile(path) &&
        prompts().message(this,
                          store::displayFileName(path) + QStringLiteral("に、上書きしますか？"),
                          Prompts::kOkCancelQuestion, kao::appTitle()) != Prompts::Ok)
        return false;
    store::FaceFileData data;
    data.faces = m_fileKao;
    data.author = m_store.read(Area::Common, keys::kUser, keys::kName, keys::kDefaultNameFile);
    data.memo = m_txtMemo->text();
    data.version = kao::appTitle();
    // A face file holds code page 932 only; say so before characters turn into "?".
    // A UTF-8 face list keeps them all, where the user prefers that to a face file.
    if (const int lost = store::countUnencodable(data); lost > 0) {
        const QString listPath = faceListPath(path);
        const QString text = QStringLiteral(
                                 "顔文字ファイルに保存できない文字が %1 文字あります。"
                                 "「?」に置き換えて保存するか、顔文字の一覧（UTF-8）として"
                                 "%2 に保存できます。")
                                 .arg(lost)
                                 .arg(QFileInfo(listPath).fileName());
        const int choice =
            prompts().choose(this, text, kao::appTitle(),
                             {QStringLiteral("「?」に置き換えて保存"),
                              QStringLiteral("一覧として保存"), QStringLiteral("キャンセル")},
                             2, 2);
        if (choice == 1) return writeFaceList(listPath);
        if (choice != 0) return false;
    }
    if (!store::writeFaceFile(path, data)) {
        failed();
        return false;
    }
    refreshFiles();
    setFileTitle(data.author);
    return true;
}

QString FileDialog::faceListPath(const QString& path) {
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".txt"));
}

bool FileDialog::writeFaceList(const QString& listPath) {
    if (QFileInfo::exists(listPath) &&
        prompts().message(this, listPath + QStringLiteral("に、上書きしますか？"),
                          Prompts::kOkCancelQuestion, kao::appTitle()) != Prompts::Ok)
        return false;
    const store::UserReadings& readings = m_userFaces.readings();
    store::FaceReadingsList faces;
    for (const kao::Kao& kao : m_fileKao) {
        const QString face = kao::concat(kao);
        if (face.trimmed().isEmpty()) continue;
        faces.append({face, readings.value(face)});
    }
    QSaveFile file(listPath);
    const QByteArray bytes = store::faceListText(faces);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        failed();
        return false;
    }
    refreshFiles();
    return true;
}

// --- buttons and popup ------------------------------------------------------------------------

void FileDialog::preview() {
    if (saveMode())
        readKaoFileHeader(currentPath());
    else
        readKaoFile(currentPath());
}

void FileDialog::save() {
    // A successful write has listed the folder again already.
    if (writeKaoFile(currentPath()))
        close();
    else
        refreshFiles();
}

void FileDialog::bulkLoad() {
    // Blank labels or a half-read file are not "the faces now previewed": taking them would
    // overwrite every face button with what the user never saw.
    if (!m_wholeFileShown) return;
    if (prompts().message(
            this, QStringLiteral("いまプレビューされているデータを、ボタンに上書きしますか？"),
            Prompts::kOkCancelQuestion, kao::appTitle()) != Prompts::Ok)
        return;
    m_slots.replaceAll(m_fileKao);
    close();
}

void FileDialog::deleteFile() {
    if (prompts().message(this, QStringLiteral("このファイルを削除しますか？"),
                          Prompts::kOkCancelQuestion, kao::appTitle()) != Prompts::Ok)
        return;
    const QString path = currentPath();
    if (!store::isPlainFile(path) || ::unlink(store::encodeFileName(path).constData()) != 0)
        failed();
    refreshFiles();
}

void FileDialog::popSave() {
    m_fileKao[m_popPos] = m_editor.currentKao();
    setPreview(m_popPos);
}

void FileDialog::popLoad() {
    m_editor.setKao(m_fileKao[m_popPos]);
    m_editor.copyGousei();
}

bool FileDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int k = 0; k < kao::kSlots; ++k) {
            if (watched != m_lblKao[k]) continue;
            m_popPos = k;
            m_mnuPop->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FileDialog::closeHandling() {
    // The dialog is discarded: a listing still running is not waited for, even at exit.
    m_scan.reset();
    m_fill->stop();
    storeWindowPlace(*this, m_store, keys::kFormFile);
    m_store.write(Area::Picoran, keys::kFormFile, keys::kDrive, drive());
    m_store.write(Area::Picoran, keys::kFormFile, keys::kPath, m_dir);
}

}  // namespace windows

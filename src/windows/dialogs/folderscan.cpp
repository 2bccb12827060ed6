// SPDX-License-Identifier: MIT
#include "windows/dialogs/folderscan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QMutex>
#include <QThreadPool>
#include <algorithm>
#include <functional>

#include "store/files/filename.h"

namespace windows {

namespace {

const QLatin1String kFaceFileSuffix(".pcr");

// A folder's entries as the file system names them. Qt's own listing leaves out every name
// that is not valid UTF-8, so a face file from a Windows archive, named in code page 932,
// could never be opened.
class FolderReader final {
  public:
    explicit FolderReader(const QString& path)
        : m_dir(::opendir(store::encodeFileName(path).constData())) {}
    ~FolderReader() {
        if (m_dir) ::closedir(m_dir);
    }
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    /** The next entry; false at the end. Hidden entries are left out. */
    bool next(QByteArray* name, unsigned char* type) {
        while (m_dir) {
            const dirent* entry = ::readdir(m_dir);
            if (!entry) return false;
            if (entry->d_name[0] == '.') continue;
            *name = QByteArray(entry->d_name);
            *type = entry->d_type;
            return true;
        }
        return false;
    }
    /** What the entry is, symbolic links followed: DT_DIR, DT_REG or DT_UNKNOWN. */
    unsigned char kind(const QByteArray& name, unsigned char type) const {
        if (type == DT_DIR || type == DT_REG) return type;
        struct stat info = {};
        if (::fstatat(::dirfd(m_dir), name.constData(), &info, 0) != 0) return DT_UNKNOWN;
        return S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
    }

  private:
    DIR* m_dir;
};

// Reads entries into the listing; false when `limit` entries were read and more may follow,
// or when the result is no longer wanted.
bool readEntries(FolderReader& reader, FolderListing& out, int limit,
                 const std::function<bool()>& wanted = {}) {
    QByteArray name;
    unsigned char type = DT_UNKNOWN;
    for (int n = 0;; ++n) {
        if (n == limit || (wanted && n % 1024 == 0 && !wanted())) return false;
        if (!reader.next(&name, &type)) return true;
        const bool faceFile = name.size() >= 4 && qstrnicmp(name.constData() + name.size() - 4,
                                                            kFaceFileSuffix.data(), 4) == 0;
        if (!faceFile && type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN) continue;
        type = reader.kind(name, type);
        const QString text = store::decodeFileName(name);
        // A folder is entered by its path, which the dialog builds as text: only those whose
        // names are text.
        if (type == DT_DIR && !store::hasKeptBytes(text))
            out.folders << text;
        else if (type == DT_REG && faceFile)
            out.files << text;
    }
}

void sortListing(FolderListing& listing) {
    sortNames(listing.folders);
    sortNames(listing.files);
}

}  // namespace

void sortNames(QStringList& names) {
    // Folding each name once, not in every comparison: large folders sort several times faster.
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(names.size());
    for (QString& name : names) keyed.emplace_back(name.toLower(), std::move(name));
    std::sort(keyed.begin(), keyed.end());
    for (qsizetype i = 0; i < names.size(); ++i) names[i] = std::move(keyed[i].second);
}

void releaseNames(QStringList& names) {
    if (names.size() <= FolderScan::kQuickEntries) {
        names.clear();
        return;
    }
    QThreadPool::globalInstance()->start([doomed = std::move(names)]() mutable { doomed.clear(); });
    names = QStringList();
}

// What the worker and the window thread share: the worker delivers only while the scan
// still wants its result, and the scan says it does not under the same lock.
struct FolderScan::Shared {
    QMutex lock;
    FolderScan* receiver = nullptr;  // none: the result is no longer wanted

    bool wanted() {
        const QMutexLocker locker(&lock);
        return receiver != nullptr;
    }
};

FolderScan::FolderScan(const QString& path, QObject* parent)
    : QObject(parent), m_path(path), m_shared(std::make_shared<Shared>()) {
    // Hidden entries are left out, symbolic links count as what they point to.
    auto it = std::make_shared<FolderReader>(path);
    FolderListing listing;
    if (readEntries(*it, listing, kQuickEntries)) {
        sortListing(listing);
        m_listing = std::move(listing);
        m_finished = true;
        return;
    }
    m_shared->receiver = this;
    QThreadPool::globalInstance()->start([shared = m_shared, it, listing]() mutable {
        if (!readEntries(*it, listing, -1, [&shared] { return shared->wanted(); })) return;
        if (!shared->wanted()) return;
        sortListing(listing);
        const QMutexLocker locker(&shared->lock);
        if (!shared->receiver) return;
        QMetaObject::invokeMethod(
            shared->receiver,
            [receiver = shared->receiver, listing = std::move(listing)]() mutable {
                receiver->deliver(std::move(listing));
            },
            Qt::QueuedConnection);
    });
}

FolderScan::~FolderScan() {
    // A result already on its way is discarded with this object's pending events.
    {
        const QMutexLocker locker(&m_shared->lock);
        m_shared->receiver = nullptr;
    }
    releaseNames(m_listing.folders);
    releaseNames(m_listing.files);
}

void FolderScan::deliver(FolderListing listing) {
    m_listing = std::move(listing);
    m_finished = true;
    emit finished();
}

}  // namespace windows

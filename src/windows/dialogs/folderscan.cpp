// SPDX-License-Identifier: MIT
#include "windows/dialogs/folderscan.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMutex>
#include <QThreadPool>
#include <algorithm>
#include <functional>

namespace windows {

namespace {

const QLatin1String kFaceFileSuffix(".pcr");

// Reads entries into the listing; false when `limit` entries were read and more may follow,
// or when the result is no longer wanted.
bool readEntries(QDirIterator& it, FolderListing& out, int limit,
                 const std::function<bool()>& wanted = {}) {
    for (int n = 0; it.hasNext(); ++n) {
        if (n == limit || (wanted && n % 1024 == 0 && !wanted())) return false;
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir())
            out.folders << info.fileName();
        else if (info.fileName().endsWith(kFaceFileSuffix, Qt::CaseInsensitive))
            out.files << info.fileName();
    }
    return true;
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
    auto it =
        std::make_shared<QDirIterator>(path, QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot);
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

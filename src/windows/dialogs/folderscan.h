// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

namespace windows {

/** What one pass over a folder found, each list sorted by name ignoring case. */
struct FolderListing {
    QStringList folders;
    QStringList files;  // "*.pcr", in any case
};

/** Sorts names as the folder lists show them: ignoring case, ties in code point order. */
void sortNames(QStringList& names);

/**
 * Empties the list; a long one is freed on a worker thread, since freeing 100,000 names
 * holds the window up for tens of milliseconds. Names still shared elsewhere stay alive.
 */
void releaseNames(QStringList& names);

/**
 * Lists a folder's subfolders and face files in one pass. A small folder is listed on the
 * spot, inside the constructor; a larger one is finished on a worker thread, and finished()
 * comes through the event loop, so a folder of any size never holds the window up.
 */
class FolderScan final : public QObject {
    Q_OBJECT
  public:
    /** Entries read on the spot before the rest goes to the worker. */
    static constexpr int kQuickEntries = 2048;

    explicit FolderScan(const QString& path, QObject* parent = nullptr);
    /** A scan still running on the worker is dropped; its result never arrives. */
    ~FolderScan() override;

    QString path() const { return m_path; }
    bool isFinished() const { return m_finished; }
    /** The result; empty lists until finished. */
    const FolderListing& listing() const { return m_listing; }

  signals:
    void finished();

  private:
    struct Shared;
    void deliver(FolderListing listing);

    QString m_path;
    bool m_finished = false;
    FolderListing m_listing;
    std::shared_ptr<Shared> m_shared;
};

}  // namespace windows

// SPDX-License-Identifier: MIT
#pragma once

#include <QLockFile>
#include <QString>

namespace app {

/**
 * The check for another running copy of the program: a lock file in the user's runtime
 * directory, held while the program runs. A lock left behind by a copy that crashed does not
 * count, since its process is gone.
 */
class SingleInstance final {
  public:
    /** Lock file in the user's runtime directory (the temporary directory when there is none). */
    SingleInstance();
    explicit SingleInstance(const QString& lockPath);

    /**
     * Takes the lock. While another copy holds it, asks Abort / Retry / Ignore: Abort gives
     * false (end at once), Retry checks again, Ignore goes on without the lock.
     */
    bool acquire();
    bool isLocked() const { return m_lock.isLocked(); }
    static QString defaultLockPath();

  private:
    QLockFile m_lock;
};

}  // namespace app

// SPDX-License-Identifier: MIT
#include "app/singleinstance.h"

#include <QDir>
#include <QStandardPaths>

#include "windows/kit/prompts.h"

namespace app {

SingleInstance::SingleInstance() : SingleInstance(defaultLockPath()) {}

SingleInstance::SingleInstance(const QString& lockPath) : m_lock(lockPath) {
    // Age never makes the lock stale: a copy may run for weeks. QLockFile still treats the
    // lock of a process that no longer exists as stale.
    m_lock.setStaleLockTime(0);
}

QString SingleInstance::defaultLockPath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir + QStringLiteral("/BKHpicoran.lock");
}

bool SingleInstance::acquire() {
    using windows::Prompts;
    while (!m_lock.tryLock(0)) {
        if (m_lock.error() != QLockFile::LockFailedError) return true;  // no place for a lock
        const Prompts::Answer answer = windows::prompts().message(
            nullptr, QStringLiteral("ピコラン顔文字は、二つ以上同時に起動しないでください。"),
            Prompts::kAbortRetryIgnoreStop, QStringLiteral("Brackenhue"));
        if (answer == Prompts::Ignore) return true;
        if (answer != Prompts::Retry) return false;
    }
    return true;
}

}  // namespace app

// SPDX-License-Identifier: MIT
#pragma once

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "store/settingsstore.h"

namespace testing {

/**
 * Stores opened on copies of what a store wrote to disk. QSettings caches files per path,
 * so only a copy in a new folder proves what is on disk. The copies live as long as this.
 */
class StoreCopies final {
  public:
    /** Syncs the store, copies both areas' files and opens a store on the copy; null on failure. */
    std::unique_ptr<store::SettingsStore> reopen(store::SettingsStore& from) {
        if (!from.sync()) return nullptr;
        auto copy = std::make_unique<QTemporaryDir>();
        for (store::Area area : {store::Area::Picoran, store::Area::Common}) {
            const QString file = from.fileName(area);
            const QString name = file.section(QLatin1Char('/'), -1);
            if (QFile::exists(file) && !QFile::copy(file, copy->filePath(name))) return nullptr;
        }
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, copy->path());
        m_copies.push_back(std::move(copy));
        return std::make_unique<store::SettingsStore>();
    }

  private:
    std::vector<std::unique_ptr<QTemporaryDir>> m_copies;
};

}  // namespace testing

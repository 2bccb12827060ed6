// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QStringList>
#include <optional>

namespace testing {

/** Scripted answers to the questions with buttons of their own and to the file picker. */
struct ScriptedPicks {
    QList<int> choices;
    QStringList fileNames;
    int fileFilter = 0;

    int choose(int cancel) { return choices.isEmpty() ? cancel : choices.takeFirst(); }
    std::optional<QString> fileName(int* filter) {
        if (filter) *filter = fileFilter;
        if (fileNames.isEmpty()) return std::nullopt;
        return fileNames.takeFirst();
    }
};

}  // namespace testing

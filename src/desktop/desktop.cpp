// SPDX-License-Identifier: MIT
#include "desktop/desktop.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <vector>

namespace desktop {

void copyToClipboards(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    // setText replaces the whole content; terminals paste Shift+Insert from the selection.
    clipboard->setText(text, QClipboard::Clipboard);
    if (clipboard->supportsSelection()) clipboard->setText(text, QClipboard::Selection);
}

bool clipboardsStillHold(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    const auto holds = [&](QClipboard::Mode mode) {
        // Asked only of our own content: reading another program's would wait on it.
        const bool ours =
            mode == QClipboard::Clipboard ? clipboard->ownsClipboard() : clipboard->ownsSelection();
        return ours && clipboard->text(mode) == text;
    };
    std::vector<QClipboard::Mode> modes{QClipboard::Clipboard};
    if (clipboard->supportsSelection()) modes.push_back(QClipboard::Selection);
    if (std::all_of(modes.begin(), modes.end(), holds)) return true;
    // Measured on sway: a claim made after the other program's, with the serial of our last
    // input, is dropped as superseded, and Qt still believes it holds the clipboard.
    copyToClipboards(text);
    return false;
}

}  // namespace desktop

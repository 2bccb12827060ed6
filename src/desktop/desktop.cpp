// SPDX-License-Identifier: MIT
#include "desktop/desktop.h"

#include <QClipboard>
#include <QGuiApplication>

namespace desktop {

void copyToClipboards(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    // setText replaces the whole content; terminals paste Shift+Insert from the selection.
    clipboard->setText(text, QClipboard::Clipboard);
    if (clipboard->supportsSelection()) clipboard->setText(text, QClipboard::Selection);
}

}  // namespace desktop

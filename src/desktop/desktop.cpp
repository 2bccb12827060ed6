// SPDX-License-Identifier: MIT
#include "desktop/desktop.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <vector>

namespace desktop {

QMimeData* textMimeData(const QString& text) {
    // GTK 3 and 4 read a bare text/plain as Latin-1 or ASCII and take it only when no charset
    // type is offered; GTK 3 asks UTF8_STRING first, on Wayland too. A bare text/plain stays
    // UTF-8: the programs that ask only for it (Qt 5, terminals, scripts) read it so, and a
    // Latin-1 form could not hold a face anyway. Qt adds STRING and TEXT on X11 by itself.
    static const char* const kUtf8Types[] = {"text/plain;charset=utf-8", "text/plain;charset=UTF-8",
                                             "UTF8_STRING"};
    auto* mime = new QMimeData;
    const QByteArray utf8 = text.toUtf8();
    for (const char* type : kUtf8Types) mime->setData(QString::fromLatin1(type), utf8);
    // Last, so that its type comes after the charset types in the offer.
    mime->setText(text);
    return mime;
}

void setClipboardText(const QString& text, QClipboard::Mode mode) {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(textMimeData(text), mode);
}

void copyToClipboards(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    // Replaces the whole content; terminals paste Shift+Insert from the selection.
    setClipboardText(text, QClipboard::Clipboard);
    if (clipboard->supportsSelection()) setClipboardText(text, QClipboard::Selection);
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

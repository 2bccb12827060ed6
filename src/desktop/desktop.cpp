// SPDX-License-Identifier: MIT
#include "desktop/desktop.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <algorithm>
#include <array>
#include <vector>

#include "desktop/facedelivery.h"
#include "desktop/paste/pastelog.h"

namespace desktop {

Desktop::Desktop() = default;

Desktop::~Desktop() = default;

void Desktop::start(std::function<void(PasteKeysWay)> ready) {
    faceCommit().probe();
    QTimer::singleShot(0, [ready = std::move(ready)] { ready(PasteKeysWay::NotApplicable); });
}

FaceDelivery& Desktop::delivery() {
    if (!m_delivery) m_delivery = std::make_unique<FaceDelivery>(*this);
    return *m_delivery;
}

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

namespace {

/** The fate of our copies on both selections, from the clipboard's own signals. */
class ClipboardWatch final : public QObject {
  public:
    static ClipboardWatch& instance() {
        // Made with the first copy, once the application (and its clipboard) exists.
        static auto* watch = new ClipboardWatch(QGuiApplication::clipboard());
        return *watch;
    }
    void copying(QClipboard::Mode mode) { watchOf(mode).copied(m_clock.elapsed()); }
    ClipboardHold hold(QClipboard::Mode mode) { return watchOf(mode).hold(); }

  private:
    explicit ClipboardWatch(QClipboard* clipboard) : QObject(clipboard), m_clipboard(clipboard) {
        m_clock.start();
        connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode != QClipboard::Clipboard && mode != QClipboard::Selection) return;
            const bool owned = mode == QClipboard::Clipboard ? m_clipboard->ownsClipboard()
                                                             : m_clipboard->ownsSelection();
            // Only the list of formats: reading another program's content would wait on it.
            const QMimeData* data = owned ? nullptr : m_clipboard->mimeData(mode);
            const bool offered = data && !data->formats().isEmpty();
            const ClipboardHold before = watchOf(mode).hold();
            watchOf(mode).changed(m_clock.elapsed(), owned, offered);
            if (before == ClipboardHold::Held && !owned)
                qCDebug(lcPaste) << (mode == QClipboard::Clipboard ? "the clipboard"
                                                                   : "the primary selection")
                                 << "is no longer ours";
        });
    }
    SelectionWatch& watchOf(QClipboard::Mode mode) {
        return m_watches[mode == QClipboard::Selection ? 1 : 0];
    }

    QClipboard* m_clipboard;
    QElapsedTimer m_clock;
    std::array<SelectionWatch, 2> m_watches;
};

void copyTo(QClipboard::Mode mode, const QString& text) {
    ClipboardWatch::instance().copying(mode);
    setClipboardText(text, mode);
}

}  // namespace

void copyToClipboards(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    // Replaces the whole content; terminals paste Shift+Insert from the selection.
    copyTo(QClipboard::Clipboard, text);
    if (clipboard->supportsSelection()) copyTo(QClipboard::Selection, text);
}

ClipboardHold clipboardsStillHold(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return ClipboardHold::Taken;
    std::vector<QClipboard::Mode> modes{QClipboard::Clipboard};
    if (clipboard->supportsSelection()) modes.push_back(QClipboard::Selection);
    ClipboardHold worst = ClipboardHold::Held;
    for (const QClipboard::Mode mode : modes) {
        // Asked only of our own content: reading another program's would wait on it.
        const bool ours =
            mode == QClipboard::Clipboard ? clipboard->ownsClipboard() : clipboard->ownsSelection();
        if (ours && clipboard->text(mode) == text) continue;
        const ClipboardHold hold = ClipboardWatch::instance().hold(mode);
        // A refusal is what the user needs to hear first: the face never got there.
        if (worst != ClipboardHold::Refused)
            worst = hold == ClipboardHold::Refused ? hold : ClipboardHold::Taken;
        // Only the lost one is set again, for the user's own paste. Setting one still ours
        // would replace its source, and a desktop refusing the new one then clears the
        // selection the old one held. Measured on sway: a claim made after the other
        // program's, with the serial of our last input, is dropped as superseded, and Qt
        // still believes it holds the clipboard; so the answer stays "not held".
        copyTo(mode, text);
    }
    return worst;
}

}  // namespace desktop

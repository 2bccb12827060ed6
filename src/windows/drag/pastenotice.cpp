// SPDX-License-Identifier: MIT
#include "windows/drag/pastenotice.h"

#include <QFontMetrics>

namespace windows {

PaletteTitle noticeTitle(PasteNotice notice, const QString& face, const QString& program) {
    // The composed face carries a space at each end; a notice needs neither. Measured with
    // openbox, the palette of default size shows about fourteen characters of its title;
    // Qt's own title bar, beside its three buttons, about half of that.
    PaletteTitle title{face.trimmed(), {}, {}, noticeToolTip(notice, face, program)};
    switch (notice) {
        case PasteNotice::Face:
            title.face = face;
            break;
        case PasteNotice::Armed:
            title.words = QStringLiteral(" →クリック");
            title.shortWords = QStringLiteral(" →ｸﾘｯｸ");
            break;
        case PasteNotice::Hint:
            title.words = title.shortWords = QStringLiteral(" Ctrl+V");
            break;
        case PasteNotice::Failed:
            title.words = title.shortWords = QStringLiteral(" ×Ctrl+V");
            break;
        case PasteNotice::Refused:
            title.words = QStringLiteral(" ×コピー不可");
            title.shortWords = QStringLiteral(" ×ｺﾋﾟｰ");
            break;
        case PasteNotice::Taken:
            title.words = title.shortWords = QStringLiteral(" ×横取り");
            break;
        case PasteNotice::InputMethod:
            title.words = title.shortWords = QStringLiteral(" →IME");
            break;
    }
    return title;
}

std::optional<PasteNotice> noticeFor(desktop::DeliveryOutcome outcome) {
    using desktop::DeliveryOutcome;
    switch (outcome) {
        case DeliveryOutcome::Pasted:
            return PasteNotice::Face;
        case DeliveryOutcome::Committed:
            return PasteNotice::InputMethod;
        case DeliveryOutcome::AwaitsClick:
            return PasteNotice::Armed;
        case DeliveryOutcome::ByHand:
        case DeliveryOutcome::OverOwnWindow:
            return PasteNotice::Hint;
        case DeliveryOutcome::NotDelivered:
            return PasteNotice::Failed;
        case DeliveryOutcome::ClipboardRefused:
            return PasteNotice::Refused;
        case DeliveryOutcome::ClipboardTaken:
            return PasteNotice::Taken;
        case DeliveryOutcome::Dropped:
        case DeliveryOutcome::NoTarget:
        case DeliveryOutcome::NotFound:
        case DeliveryOutcome::Unsupported:
            break;
    }
    return std::nullopt;
}

QString noticeToolTip(PasteNotice notice, const QString& face, const QString& program) {
    // One sentence a line: a tooltip does not wrap by itself.
    const QString shown = face.trimmed();
    switch (notice) {
        case PasteNotice::Face:
            return {};
        case PasteNotice::Armed:
            return QStringLiteral(
                       "貼り付けたい所をクリックすると、%1 をそこに貼り付けます"
                       "（Esc で取り消し）。")
                .arg(shown);
        case PasteNotice::Hint:
            return QStringLiteral(
                       "%1 はクリップボードにあります。\n貼り付けるには Ctrl+V を"
                       "押してください。")
                .arg(shown);
        case PasteNotice::Failed:
            return QStringLiteral(
                       "%1 を貼り付けるキーを送れませんでした。\n貼り付けるには、"
                       "貼り付けたい所で Ctrl+V を押してください。")
                .arg(shown);
        case PasteNotice::Refused:
            return QStringLiteral(
                       "デスクトップが %1 をクリップボードに置かせなかったので、"
                       "貼り付けませんでした。\nキーボードのフォーカスのないプログラムには"
                       "コピーさせないデスクトップがあります。\nこのウィンドウを一度"
                       "クリックしてから、もう一度お試しください。")
                .arg(shown);
        case PasteNotice::Taken:
            return QStringLiteral(
                       "貼り付ける前にほかのプログラムがクリップボードに書いたので、"
                       "%1 は貼り付けませんでした（そのプログラムの内容を貼り付けないため）。"
                       "\nもう一度お試しください。")
                .arg(shown);
        case PasteNotice::InputMethod:
            return QStringLiteral(
                       "%1 を入力メソッド（fcitx5）から %2 に入力しました。\n"
                       "クリップボードはそのままです。")
                .arg(shown, program.isEmpty() ? QStringLiteral("入力欄") : program);
    }
    return {};
}

QString fitTitle(const PaletteTitle& title, int room, const QFontMetrics& metrics) {
    QString whole = title.full();
    if (metrics.horizontalAdvance(whole) <= room) return whole;
    QString words = title.shortWords.isEmpty() ? title.words : title.shortWords;
    // A face alone is cut to fit; beside words, which say what happened, it is shown whole or
    // not at all: a bit of a face tells nothing.
    if (words.isEmpty()) return metrics.elidedText(title.face, Qt::ElideRight, room);
    if (title.face.isEmpty()) return words;
    const QString both = title.face + words;
    return metrics.horizontalAdvance(both) <= room ? both : words.trimmed();
}

}  // namespace windows

// SPDX-License-Identifier: MIT
#include "windows/drag/pastenotice.h"

namespace windows {

QString noticeTitle(PasteNotice notice, const QString& face) {
    // The composed face carries a space at each end; the title needs neither. Measured with
    // openbox, the palette of default size shows about fourteen characters of its title.
    const QString shown = face.trimmed();
    switch (notice) {
        case PasteNotice::Armed:
            return shown + QStringLiteral(" →クリック");
        case PasteNotice::Hint:
            return shown + QStringLiteral(" Ctrl+V");
        case PasteNotice::Failed:
            return shown + QStringLiteral(" ×Ctrl+V");
        case PasteNotice::InputMethod:
            return shown + QStringLiteral(" →IME");
    }
    return shown;
}

QString noticeToolTip(PasteNotice notice, const QString& face, const QString& program) {
    // One sentence a line: a tooltip does not wrap by itself.
    const QString shown = face.trimmed();
    switch (notice) {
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
        case PasteNotice::InputMethod:
            return QStringLiteral(
                       "%1 を入力メソッド（fcitx5）から %2 に入力しました。\n"
                       "クリップボードはそのままです。")
                .arg(shown, program.isEmpty() ? QStringLiteral("入力欄") : program);
    }
    return {};
}

}  // namespace windows

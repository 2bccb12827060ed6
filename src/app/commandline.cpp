// SPDX-License-Identifier: MIT
#include "app/commandline.h"

namespace app {

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine line;
    if (arguments.isEmpty()) return line;
    if (arguments.size() > 1) {
        line.action = CommandLine::Action::Error;
        line.error = QStringLiteral(
            "picoran: 指定できるオプションは一つだけです（picoran --help で使い方）");
        return line;
    }
    const QString& argument = arguments.first();
    if (argument == QLatin1String("--pick")) {
        line.command = Command::Pick;
    } else if (argument == QLatin1String("--palette")) {
        line.command = Command::Palette;
    } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
        line.action = CommandLine::Action::Help;
    } else {
        line.action = CommandLine::Action::Error;
        line.error =
            QStringLiteral("picoran: 知らないオプションです: %1（picoran --help で使い方）")
                .arg(argument);
    }
    return line;
}

QString noAnswerText(Command command, qint64 pid) {
    const QString option =
        command == Command::Palette ? QStringLiteral("--palette") : QStringLiteral("--pick");
    const QString copy = pid > 0
                             ? QStringLiteral("動いているピコラン顔文字（プロセス %1）").arg(pid)
                             : QStringLiteral("動いているピコラン顔文字");
    QString text = QStringLiteral(
                       "picoran: %1が %2 秒たっても応えなかったので、%3 は取り消しました"
                       "（あとから実行されることはありません）。\n")
                       .arg(copy)
                       .arg(kHandOverWaitMs / 1000)
                       .arg(option);
    if (pid > 0)
        text += QStringLiteral(
                    "止まっているなら続けさせるか（kill -CONT %1）、終了させて（kill %1）から、"
                    "もう一度 picoran %2 を実行してください。\n")
                    .arg(pid)
                    .arg(option);
    else
        text += QStringLiteral("しばらくしてから、もう一度 picoran %1 を実行してください。\n")
                    .arg(option);
    return text;
}

QString usageText() {
    return QStringLiteral(
        "使い方: picoran [オプション]\n"
        "顔文字を組み立て、十六の顔文字をボタンとリモコンに置いて、ほかのプログラムに貼り付けます。"
        "\n"
        "\n"
        "  --pick      顔文字を選ぶ窓を開き、選んだ顔文字を入力中のウィンドウに貼り付けます\n"
        "  --palette   リモコンを表示します\n"
        "  --help      この使い方を表示します\n"
        "\n"
        "すでに動いているときは、その動いているピコラン顔文字に伝えてすぐ終わります。\n"
        "sway などでは、設定に次の一行を書くと Ctrl+Alt+K で顔文字を選べます:\n"
        "  bindsym Ctrl+Alt+k exec picoran --pick\n");
}

}  // namespace app

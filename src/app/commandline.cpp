// SPDX-License-Identifier: MIT
#include "app/commandline.h"

#include <QStringDecoder>
#include <algorithm>

#include "picoran/version.h"

namespace app {

namespace {

CommandLine errorLine(const QString& text) {
    CommandLine line;
    line.action = CommandLine::Action::Error;
    line.error = QStringLiteral("picoran: ") + text;
    return line;
}

CommandLine searchLine(const QStringList& arguments) {
    CommandLine line;
    line.action = CommandLine::Action::Search;
    QStringList words;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const bool limitWithValue = argument.startsWith(QLatin1String("--limit="));
        if (argument == QLatin1String("--limit") || limitWithValue) {
            const QString value = limitWithValue ? argument.mid(8) : arguments.value(++i);
            bool ok = false;
            line.limit = value.toInt(&ok);
            if (!ok || line.limit < 1)
                return errorLine(QStringLiteral("--limit のあとに 1 以上の数を書いてください"));
            continue;
        }
        words << argument;
    }
    const QString query = words.join(u' ');
    if (std::any_of(query.cbegin(), query.cend(),
                    [](QChar c) { return c.category() == QChar::Other_Control; }))
        return errorLine(QStringLiteral("探す言葉に制御文字があります"));
    line.query = query.simplified();
    if (line.query.isEmpty())
        return errorLine(
            QStringLiteral("--search のあとに探す言葉を書いてください（picoran --help で使い方）"));
    if (line.query.size() > kMaxSearchQuery)
        return errorLine(
            QStringLiteral("探す言葉が長すぎます（%1 文字まで）").arg(kMaxSearchQuery));
    return line;
}

}  // namespace

CommandLine parseArguments(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        arguments << utf8(QByteArrayView(argv[i]));
        if (utf8.hasError())
            return errorLine(QStringLiteral("引数が UTF-8 として読めません（%1 番目）").arg(i));
    }
    return parseCommandLine(arguments);
}

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine line;
    if (arguments.isEmpty()) return line;
    if (arguments.first() == QLatin1String("--search")) return searchLine(arguments);
    if (arguments.size() > 1) {
        line.action = CommandLine::Action::Error;
        line.error = QStringLiteral(
            "picoran: 指定できるオプションは一つだけです（picoran --help で使い方）");
        return line;
    }
    const QString& argument = arguments.first();
    if (argument == QLatin1String("--pick")) {
        line.command = Command::Pick;
    } else if (argument == QLatin1String("--list")) {
        line.action = CommandLine::Action::List;
    } else if (argument == QLatin1String("--palette")) {
        line.command = Command::Palette;
    } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
        line.action = CommandLine::Action::Help;
    } else if (argument == QLatin1String("--version")) {
        line.action = CommandLine::Action::Version;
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

QString versionText() {
    return QStringLiteral("picoran " PICORAN_VERSION "\n");
}

QString usageText() {
    return QStringLiteral(
        "使い方: picoran [オプション]\n"
        "顔文字を組み立て、十六の顔文字をボタンとリモコンに置いて、ほかのプログラムに貼り付けます。"
        "\n"
        "\n"
        "  --pick      顔文字を選ぶ窓を開き、選んだ顔文字を入力中のウィンドウに貼り付けます\n"
        "  --palette   リモコンを表示します\n"
        "  --search 言葉... [--limit N]\n"
        "              言葉で顔文字を探し、よく合うものから一行に一つ、N 個まで（既定 "
        "50）表示します\n"
        "              （見つかれば 0、見つからなければ 1 で終わります）\n"
        "  --list      すべての顔文字を読みと英語の言葉とともに、タブ区切りで一行に一つ表示します\n"
        "  --help      この使い方を表示します\n"
        "  --version   バージョンを表示します\n"
        "\n"
        "すでに動いているときは、その動いているピコラン顔文字に伝えてすぐ終わります。\n"
        "sway などでは、設定に次の一行を書くと Ctrl+Alt+K で顔文字を選べます:\n"
        "  bindsym Ctrl+Alt+k exec picoran --pick\n");
}

}  // namespace app

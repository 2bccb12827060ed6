// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

#include "app/appicon.h"
#include "app/commandline.h"
#include "app/facesearch.h"
#include "app/fontconfigload.h"
#include "app/handover.h"
#include "app/program.h"
#include "app/singleinstance.h"
#include "desktop/session/session.h"
#include "windows/kit/fonts.h"

namespace {

// Prints what a search or the list found and ends: a core application only, so no display
// is opened and no running copy is asked.
int printFaces(int argc, char** argv, const app::CommandLine& line) {
    QCoreApplication core(argc, argv);
    QByteArray out;
    const int code = line.action == app::CommandLine::Action::List
                         ? app::listFaces(&out)
                         : app::searchFaces(line.query, line.limit, &out);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    if (code == 1) std::fputs("picoran: 見つかりません\n", stderr);
    return std::fflush(stdout) == 0 ? code : 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Read before the display is opened: --help and a wrong option need none, and a command
    // for a copy already running is handed over without the cost of a window system.
    const app::CommandLine line = app::parseArguments(argc, argv);
    switch (line.action) {
        case app::CommandLine::Action::Help:
            std::fputs(app::usageText().toLocal8Bit().constData(), stdout);
            return 0;
        case app::CommandLine::Action::Version:
            std::fputs(app::versionText().toLocal8Bit().constData(), stdout);
            return 0;
        case app::CommandLine::Action::Error:
            std::fprintf(stderr, "%s\n", line.error.toLocal8Bit().constData());
            return 2;
        case app::CommandLine::Action::Search:
        case app::CommandLine::Action::List:
            return printFaces(argc, argv, line);
        case app::CommandLine::Action::Start:
            break;
    }
    if (line.command != app::Command::None) {
        // The user's startup token goes along, so the running copy's window may take the focus.
        const QString lockPath = app::SingleInstance::defaultLockPath();
        switch (app::handOverToRunningCopy(line.command, app::HandOverServer::defaultPath(),
                                           lockPath, app::kHandOverWaitMs,
                                           app::startupTokenFromEnvironment())) {
            case app::HandOver::Delivered:
                return 0;
            case app::HandOver::NoAnswer:
                std::fputs(app::noAnswerText(line.command, app::runningCopyPid(lockPath))
                               .toLocal8Bit()
                               .constData(),
                           stderr);
                return 1;
            case app::HandOver::NoneRunning:
                break;
        }
    }
    // Natively on Wayland: through XWayland the face reaches X11 windows only. Asked for
    // through the environment before the application is made, then taken back, so programs
    // we start (the help's browser) keep the user's own choice.
    const QByteArray platform = desktop::platformRequestFromEnvironment();
    if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);
    app::FontConfigLoad fontConfig;
    QApplication application(argc, argv);
    if (!platform.isEmpty()) qunsetenv("QT_QPA_PLATFORM");
    // The program speaks Japanese whatever the locale, Qt's own texts (a text field's context
    // menu) included; without the translation they stay English.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_ja"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.picoran.Picoran"));
    QApplication::setWindowIcon(app::applicationIcon());
    fontConfig.wait();
    QApplication::setFont(windows::pGothicFont(9));
    // The palette may be the only window shown; hiding windows must never quit.
    QApplication::setQuitOnLastWindowClosed(false);
    app::Program program;
    if (!program.startUp(line.command)) return 0;
    return QApplication::exec();
}

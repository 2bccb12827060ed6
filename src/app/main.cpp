// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/appicon.h"
#include "app/fontconfigload.h"
#include "app/program.h"
#include "desktop/session.h"
#include "windows/kit/fonts.h"

int main(int argc, char** argv) {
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
    if (!program.startUp()) return 0;
    return QApplication::exec();
}

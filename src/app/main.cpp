#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "appicon.h"
#include "program.h"
#include "windows/twips.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The program speaks Japanese whatever the locale, Qt's own texts (a text field's context
    // menu) included; without the translation they stay English.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_ja"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    QApplication::setFont(windows::pGothicFont(9));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.picoran.Picoran"));
    QApplication::setWindowIcon(app::applicationIcon());
    // The palette may be the only window shown; hiding windows must never quit.
    QApplication::setQuitOnLastWindowClosed(false);
    app::Program program;
    if (!program.startUp()) return 0;
    return QApplication::exec();
}

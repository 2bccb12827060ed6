#include <QApplication>
#include <QIcon>

#include "program.h"
#include "windows/dragicon.h"
#include "windows/twips.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setFont(windows::pGothicFont(9));
    QApplication::setWindowIcon(QIcon(windows::dragHandlePixmap(32)));
    // The palette may be the only window shown; hiding windows must never quit.
    QApplication::setQuitOnLastWindowClosed(false);
    app::Program program;
    if (!program.startUp()) return 0;
    return QApplication::exec();
}

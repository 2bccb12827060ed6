// The yardstick for the start-up benchmark: a bare Qt Widgets window with a menu bar,
// 8 editable combo boxes and 16 buttons, and nothing else.
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("baseline"));
    for (const char* title : {"File", "Edit", "Tools", "Help"}) {
        QMenu* menu = window.menuBar()->addMenu(QLatin1String(title));
        for (int i = 0; i < 4; ++i) menu->addAction(QStringLiteral("Item %1").arg(i));
    }
    auto* client = new QWidget(&window);
    auto* grid = new QGridLayout(client);
    for (int i = 0; i < 8; ++i) {
        auto* box = new QComboBox(client);
        box->setEditable(true);
        box->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        grid->addWidget(box, 0, i);
    }
    for (int k = 0; k < 16; ++k)
        grid->addWidget(new QPushButton(QStringLiteral("button %1").arg(k), client), 1 + k % 4,
                        k / 4 * 2, 1, 2);
    window.setCentralWidget(client);
    window.show();
    return QApplication::exec();
}

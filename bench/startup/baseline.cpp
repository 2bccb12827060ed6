// SPDX-License-Identifier: MIT
// The yardstick for the start-up benchmark: a bare Qt Widgets window with a menu bar,
// 8 editable combo boxes and 16 buttons, and nothing else. With --japanese its menus, captions
// and the boxes' entries are Japanese in the Japanese fonts the program itself needs, so the two
// load the same fonts and set up the same hinting for Japanese in each: the first Japanese
// glyph of a font has FreeType's hinter read sample glyphs from all over that font.
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool japanese = app.arguments().contains(QStringLiteral("--japanese"));
    QFont boxFont;
    if (japanese) {
        QFont uiFont;
        uiFont.setFamilies({QStringLiteral("IPAPGothic")});
        QApplication::setFont(uiFont);
        boxFont.setFamilies({QStringLiteral("IPAGothic")});
    }
    const QString item = japanese ? QStringLiteral("項目 %1") : QStringLiteral("Item %1");
    const QString button = japanese ? QStringLiteral("顔文字 %1") : QStringLiteral("button %1");
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("baseline"));
    const QStringList titles =
        japanese ? QStringList{QStringLiteral("ファイル(&F)"), QStringLiteral("編集(&E)"),
                               QStringLiteral("ツール(&T)"), QStringLiteral("ヘルプ(&H)")}
                 : QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"),
                               QStringLiteral("&Tools"), QStringLiteral("&Help")};
    for (const QString& title : titles) {
        QMenu* menu = window.menuBar()->addMenu(title);
        for (int i = 0; i < 4; ++i) menu->addAction(item.arg(i));
    }
    auto* client = new QWidget(&window);
    auto* grid = new QGridLayout(client);
    for (int i = 0; i < 8; ++i) {
        auto* box = new QComboBox(client);
        box->setEditable(true);
        if (japanese) box->setFont(boxFont);
        if (japanese)
            box->addItems({QStringLiteral("あ"), QStringLiteral("い"), QStringLiteral("う")});
        else
            box->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        grid->addWidget(box, 0, i);
    }
    for (int k = 0; k < 16; ++k)
        grid->addWidget(new QPushButton(button.arg(k), client), 1 + k % 4, k / 4 * 2, 1, 2);
    window.setCentralWidget(client);
    window.show();
    return QApplication::exec();
}

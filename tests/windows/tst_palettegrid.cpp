// SPDX-License-Identifier: MIT
// The palette's button size and grid, worked out without a window.

#include <QTest>

#include "windows/remote/palettegrid.h"

using windows::PaletteGrid;

Q_DECLARE_METATYPE(std::optional<int>)

class TestPaletteGrid final : public QObject {
    Q_OBJECT
  private slots:
    void buttonSize_data() {
        QTest::addColumn<int>("widest");
        QTest::addColumn<int>("line");
        QTest::addColumn<QSize>("size");
        QTest::newRow("whole pixels") << 600 << 225 << QSize(780, 375);
        QTest::newRow("part of a pixel is cut") << 614 << 239 << QSize(780, 375);
        QTest::newRow("empty captions: the frame alone") << 0 << 0 << QSize(180, 150);
    }
    void buttonSize() {
        QFETCH(int, widest);
        QFETCH(int, line);
        QFETCH(QSize, size);
        QCOMPARE(windows::paletteButtonSize(widest, line), size);
    }

    void cellWidth_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("columns");
        QTest::addColumn<std::optional<int>>("room");
        QTest::addColumn<int>("cell");
        QTest::newRow("fits: the button's width") << 780 << 4 << std::optional(1920) << 780;
        QTest::newRow("no screen: the button's width")
            << 99999 << 8 << std::optional<int>() << 99999;
        QTest::newRow("too wide: the screen shared by the columns")
            << 99999 << 4 << std::optional(1000) << 250 * 15;
        QTest::newRow("a column's share is cut to whole pixels")
            << 99999 << 8 << std::optional(1001) << 125 * 15;
        QTest::newRow("exactly the screen")
            << 4 * 15 * 100 / 4 << 4 << std::optional(400) << 100 * 15;
        QTest::newRow("no room at all: still a pixel") << 780 << 8 << std::optional(3) << 15;
    }
    void cellWidth() {
        QFETCH(int, button);
        QFETCH(int, columns);
        QFETCH(std::optional<int>, room);
        QFETCH(int, cell);
        QCOMPARE(windows::paletteCellWidth(button, columns, room), cell);
    }

    // Buttons fill each column from the top before the next column starts.
    void grid_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("k");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QSize>("size");
        const QSize one(10 + 100 + 20, 30 + 16 * 50 + 40);
        QTest::newRow("one column: the first") << 1 << 0 << QPoint(10, 30) << one;
        QTest::newRow("one column: the last") << 1 << 15 << QPoint(10, 30 + 15 * 50) << one;
        const QSize four(10 + 4 * 100 + 20, 30 + 4 * 50 + 40);
        QTest::newRow("four columns: the fourth goes down") << 4 << 3 << QPoint(10, 180) << four;
        QTest::newRow("four columns: the fifth starts the next")
            << 4 << 4 << QPoint(110, 30) << four;
        QTest::newRow("four columns: the last") << 4 << 15 << QPoint(310, 180) << four;
        const QSize eight(10 + 8 * 100 + 20, 30 + 2 * 50 + 40);
        QTest::newRow("eight columns: two rows") << 8 << 13 << QPoint(610, 80) << eight;
    }
    void grid() {
        QFETCH(int, columns);
        QFETCH(int, k);
        QFETCH(QPoint, place);
        QFETCH(QSize, size);
        const PaletteGrid grid = windows::paletteGrid(columns, 100, 50, {10, 20, 30, 40});
        QCOMPARE(QPoint(grid.left[k], grid.top[k]), place);
        QCOMPARE(grid.size, size);
    }
};

QTEST_GUILESS_MAIN(TestPaletteGrid)
#include "tst_palettegrid.moc"

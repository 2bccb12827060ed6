// SPDX-License-Identifier: MIT
// Where windows go: stored places that would leave a window out of reach, huge or broken
// stored values, and several screens.

#include <QTest>
#include <cmath>
#include <limits>

#include "windows/kit/twips.h"
#include "windows/kit/windowplace.h"

namespace {

const QRect kBig(0, 0, 1280, 1024);
const QRect kSmall(0, 0, 800, 600);
// A smaller second screen to the right of the big one, top edges aligned.
const QRect kRight(1280, 0, 800, 600);
// The main window's frame at full height.
const QSize kMain(525, 310);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

QPointF twipsAt(int x, int y) {
    return {x * 15.0, y * 15.0};
}

}  // namespace

class TestWindowPlace final : public QObject {
    Q_OBJECT
  private slots:
    void pixels_data() {
        QTest::addColumn<double>("twips");
        QTest::addColumn<int>("pixels");
        QTest::newRow("rounds to the nearest pixel") << 22.0 << 1;
        QTest::newRow("negative") << -3000.0 << -200;
        QTest::newRow("99999999999 saturates") << 99999999999.0 << windows::kLargestPixels;
        QTest::newRow("1e30 saturates") << 1e30 << windows::kLargestPixels;
        QTest::newRow("-1e30 saturates") << -1e30 << -windows::kLargestPixels;
        QTest::newRow("infinity saturates") << kInf << windows::kLargestPixels;
        QTest::newRow("NaN is 0") << kNaN << 0;
    }
    void pixels() {
        QFETCH(double, twips);
        QFETCH(int, pixels);
        QCOMPARE(windows::px(twips), pixels);
    }

    void place_data() {
        QTest::addColumn<QPointF>("stored");
        QTest::addColumn<QPointF>("fallback");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QPoint>("expected");
        const QPointF def = twipsAt(250, 350);
        const QList<QRect> big{kBig}, small{kSmall}, two{kBig, kRight};

        QTest::newRow("on the screen: kept")
            << twipsAt(100, 200) << def << kMain << big << QPoint(100, 200);
        QTest::newRow("touching the bottom right corner: kept")
            << twipsAt(1280 - 525, 1024 - 310) << def << kMain << big << QPoint(755, 714);
        QTest::newRow("off the left edge")
            << twipsAt(-511, 200) << def << kMain << big << QPoint(0, 200);
        QTest::newRow("off the top edge")
            << twipsAt(100, -296) << def << kMain << big << QPoint(100, 0);
        QTest::newRow("off the right edge")
            << twipsAt(1270, 200) << def << kMain << big << QPoint(755, 200);
        QTest::newRow("off the bottom edge")
            << twipsAt(100, 1020) << def << kMain << big << QPoint(100, 714);
        QTest::newRow("left 100000, top 80000 twips: the far corner")
            << QPointF(100000, 80000) << def << kMain << big << QPoint(755, 714);
        QTest::newRow("stored on 1280x1024, shown on 800x600: the close box stays")
            << twipsAt(1000, 700) << def << QSize(300, 160) << small << QPoint(500, 440);

        QTest::newRow("99999999999 takes the default")
            << QPointF(99999999999.0, 99999999999.0) << def << kMain << big << QPoint(250, 350);
        QTest::newRow("1e30 takes the default")
            << QPointF(1e30, 1500) << def << kMain << big << QPoint(250, 350);
        QTest::newRow("-1e30 takes the default")
            << QPointF(1500, -1e30) << def << kMain << big << QPoint(250, 350);
        QTest::newRow("NaN takes the default")
            << QPointF(kNaN, kNaN) << def << kMain << big << QPoint(250, 350);
        QTest::newRow("infinity takes the default")
            << QPointF(kInf, 1500) << def << kMain << big << QPoint(250, 350);
        QTest::newRow("just within X11's range, then onto the screen")
            << twipsAt(32767, -32767) << def << kMain << big << QPoint(755, 0);
        QTest::newRow("just beyond X11's range takes the default")
            << twipsAt(32768, 100) << def << kMain << big << QPoint(250, 350);
        QTest::newRow("a default off the screen is moved too")
            << QPointF(kNaN, 0) << twipsAt(-81, -30) << kMain << big << QPoint(0, 0);

        // Scale 2 on 800x600: a 400x300 screen, smaller than the main window.
        QTest::newRow("scale 2 on 800x600: negative default, title bar and left edge shown")
            << QPointF(kNaN, kNaN) << twipsAt(-41, -3) << kMain << QList<QRect>{{0, 0, 400, 300}}
            << QPoint(0, 0);
        QTest::newRow("wider than the screen: its left edge on the screen")
            << twipsAt(300, 100) << def << QSize(2000, 100) << big << QPoint(0, 100);

        QTest::newRow("two screens: on the second, kept")
            << twipsAt(1400, 100) << def << kMain << two << QPoint(1400, 100);
        QTest::newRow("two screens: across both, kept")
            << twipsAt(1000, 100) << def << kMain << two << QPoint(1000, 100);
        QTest::newRow("two screens: below the smaller one, onto it")
            << twipsAt(1500, 700) << def << kMain << two << QPoint(1500, 290);
        QTest::newRow("two screens: mostly on the big one, partly off its bottom")
            << twipsAt(1000, 900) << def << kMain << two << QPoint(755, 714);
        QTest::newRow("two screens: off the second's right edge")
            << twipsAt(2000, 100) << def << kMain << two << QPoint(2080 - 525, 100);
        QTest::newRow("two screens: far left of both, onto the nearest")
            << twipsAt(-5000, 500) << def << kMain << two << QPoint(0, 500);
        QTest::newRow("no screens known: as stored")
            << twipsAt(-100, -100) << def << kMain << QList<QRect>{} << QPoint(-100, -100);
    }
    void place() {
        QFETCH(QPointF, stored);
        QFETCH(QPointF, fallback);
        QFETCH(QSize, frame);
        QFETCH(QList<QRect>, screens);
        QFETCH(QPoint, expected);
        QCOMPARE(windows::windowPlace(stored, fallback, frame, screens), expected);
    }

    // A window that grows where it stands, as the palette does with a new layout or size.
    void grown_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("still fits: stays") << QRect(900, 100, 300, 200) << QPoint(900, 100);
        QTest::newRow("wider by hundreds of px: back from the right edge")
            << QRect(900, 100, 700, 200) << QPoint(580, 100);
        QTest::newRow("taller past the bottom: up")
            << QRect(900, 900, 300, 400) << QPoint(900, 624);
        QTest::newRow("wider than the screen: at its left edge")
            << QRect(900, 100, 32767, 200) << QPoint(0, 100);
    }
    void grown() {
        QFETCH(QRect, frame);
        QFETCH(QPoint, expected);
        QCOMPARE(windows::reachablePlace(frame, {kBig}), expected);
    }
};

QTEST_GUILESS_MAIN(TestWindowPlace)
#include "tst_windowplace.moc"

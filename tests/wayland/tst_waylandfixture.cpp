// SPDX-License-Identifier: MIT
// The headless compositor of the Wayland tests carries what the program needs: text dragged
// between two clients by the virtual pointer, the clipboard, places and screenshots.

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "desktop/pastetargetprocess.h"
#include "wayland/waylandprobe.h"

namespace {

constexpr int kWaitMs = 10000;
const QString kTargetTitle = QStringLiteral("paste target");

/** Drags its text once the pointer moved past the drag distance with the left button held. */
class DragSource final : public QLabel {
  public:
    using QLabel::QLabel;
    bool dragging = false;
    int drags = 0;
    Qt::DropAction result = Qt::IgnoreAction;

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        m_pressedAt = event->position().toPoint();
        m_pressed = event->button() == Qt::LeftButton;
        if (m_copyOnPress) QGuiApplication::clipboard()->setText(text());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!m_pressed || dragging ||
            (event->position().toPoint() - m_pressedAt).manhattanLength() <
                QApplication::startDragDistance())
            return;
        dragging = true;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setText(text());
        drag->setMimeData(data);
        result = drag->exec(Qt::CopyAction);
        ++drags;
        dragging = false;
        m_pressed = false;
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_pressed = false; }

  public:
    bool m_copyOnPress = false;

  private:
    QPoint m_pressedAt;
    bool m_pressed = false;
};

/** A window of the test process holding one DragSource, floated at a known place. */
struct SourceWindow {
    explicit SourceWindow(const QString& text, const QRect& where) {
        window.setWindowTitle(QStringLiteral("fixture source"));
        auto* layout = new QVBoxLayout(&window);
        source = new DragSource(text);
        source->setAlignment(Qt::AlignCenter);
        layout->addWidget(source);
        window.resize(where.size());
        window.show();
        placed = QTest::qWaitForWindowExposed(&window) && WaylandProbe::place(&window, where);
    }
    QWidget window;
    DragSource* source = nullptr;
    bool placed = false;
};

bool placeTarget(const QRect& where) {
    return QTest::qWaitFor([&] { return WaylandProbe::place(kTargetTitle, where, 0, 500); },
                           kWaitMs);
}

}  // namespace

class TestWaylandFixture final : public QObject {
    Q_OBJECT
  private slots:
    void init() { QVERIFY(m_hand.isReady()); }

    void aDragOfTextEndsAtTheDropPoint_data() {
        QTest::addColumn<bool>("overTarget");
        QTest::newRow("into another program's line edit") << true;
        QTest::newRow("over the empty output") << false;
    }
    void aDragOfTextEndsAtTheDropPoint() {
        QFETCH(bool, overTarget);
        const QString face = QStringLiteral("(´･ω･`)");
        PasteTargetProcess target(QStringLiteral(PASTE_TARGET));
        QVERIFY(target.window(kWaitMs) != 0);
        QVERIFY(placeTarget(QRect(100, 100, 400, 120)));
        SourceWindow source(face, QRect(700, 100, 300, 200));
        QVERIFY(source.placed);

        const auto from = WaylandProbe::centreOnOutput(source.source);
        QVERIFY(from);
        const QPoint to =
            overTarget ? WaylandProbe::windowGeometry(kTargetTitle)->center() : QPoint(600, 800);
        WaylandProbe::Drag how;
        how.started = [&] { return source.source->dragging; };
        QVERIFY(m_hand.drag(*from, to, how));
        QTRY_COMPARE_WITH_TIMEOUT(source.source->drags, 1, kWaitMs);
        QCOMPARE(source.source->result, overTarget ? Qt::CopyAction : Qt::IgnoreAction);
        // Refused, the drag ended with no one taking it.
        if (overTarget)
            QTRY_COMPARE_WITH_TIMEOUT(target.received(), QStringList{face}, kWaitMs);
        else
            QCOMPARE(target.received(), QStringList());
    }

    void theClipboardCarriesText_data() {
        QTest::addColumn<bool>("fromQt");
        QTest::newRow("wl-copy") << false;
        QTest::newRow("Qt, copied in a press") << true;
    }
    void theClipboardCarriesText() {
        QFETCH(bool, fromQt);
        const QString text = fromQt ? QStringLiteral("(｀・ω・´)ゞ") : QStringLiteral("ヽ(・∀・)ﾉ");
        QProcess copier;
        if (fromQt) {
            SourceWindow source(text, QRect(300, 300, 300, 200));
            QVERIFY(source.placed);
            source.source->m_copyOnPress = true;
            QVERIFY(m_hand.click(*WaylandProbe::centreOnOutput(source.source)));
            QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), text, kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(WaylandProbe::clipboard(), std::optional<QString>(text),
                                      kWaitMs);
        } else {
            // --foreground: the daemon it forks otherwise would hold the test's output pipe.
            copier.start(QStringLiteral("wl-copy"),
                         {QStringLiteral("--foreground"), QStringLiteral("--"), text});
            const auto stop = qScopeGuard([&] {
                copier.kill();
                copier.waitForFinished();
            });
            QTRY_COMPARE_WITH_TIMEOUT(WaylandProbe::clipboard(), std::optional<QString>(text),
                                      kWaitMs);
        }
    }

    void aScreenshotShowsAPlacedWindowWhereItWasPut() {
        QWidget window;
        window.setWindowTitle(QStringLiteral("fixture colour"));
        window.setAutoFillBackground(true);
        QPalette colours = window.palette();
        colours.setColor(QPalette::Window, QColor(200, 30, 60));
        window.setPalette(colours);
        window.resize(120, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect where(250, 600, 120, 80);
        QVERIFY(WaylandProbe::place(&window, where));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("shot.png"));
        // Shot again until the frame after the move is on the output.
        QImage shot;
        (void)QTest::qWaitFor(
            [&] {
                shot = WaylandProbe::screenshot(path) ? QImage(path) : QImage();
                return shot.pixelColor(where.center()) == QColor(200, 30, 60);
            },
            kWaitMs);
        QCOMPARE(shot.size(), QSize(1280, 1024));
        QCOMPARE(shot.pixelColor(where.center()), QColor(200, 30, 60));
        QVERIFY(shot.pixelColor(where.topLeft() - QPoint(2, 2)) != QColor(200, 30, 60));
        QVERIFY(shot.pixelColor(where.bottomRight() + QPoint(2, 2)) != QColor(200, 30, 60));
    }

  private:
    WaylandProbe m_hand;
};

QTEST_MAIN(TestWaylandFixture)
#include "tst_waylandfixture.moc"

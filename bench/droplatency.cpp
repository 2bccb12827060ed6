// Measures the time from the drop (the button released over the target) to the text arriving
// in a Qt text field of another program, with the program's own drag from a drag handle.
// Usage: bench_drop_latency PASTE_TARGET [RUNS]; run it through run-paste-latency.sh, which
// provides the display server.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "desktop/desktop.h"
#include "windows/draghandle.h"
#include "windows/facedrag.h"
#include "x11probe.h"

namespace {

constexpr int kWaitMs = 5000;

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

template <class Done>
bool waitFor(Done done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

/** The hand: moves the pointer and the left button of the display server. */
class Hand {
  public:
    virtual ~Hand() = default;
    virtual bool isReady() = 0;
    virtual void move(QPoint at) = 0;
    virtual void button(bool down) = 0;
    /** The target's centre on the screen, once it is shown. */
    virtual std::optional<QPoint> targetCentre(unsigned long window) = 0;
};

class X11Hand final : public Hand {
  public:
    bool isReady() override { return m_probe.isOpen(); }
    void move(QPoint at) override { m_probe.movePointer(at); }
    void button(bool down) override { m_probe.pressButton(down); }
    std::optional<QPoint> targetCentre(unsigned long window) override {
        if (!window || !m_probe.managedClient(window)) return std::nullopt;
        return m_probe.centre(window);
    }

  private:
    X11Probe m_probe;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PASTE_TARGET [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
    std::unique_ptr<Hand> hand;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) hand = std::make_unique<X11Hand>();
    if (!hand || !hand->isReady()) {
        std::fprintf(stderr, "needs an X server (QT_QPA_PLATFORM=xcb)\n");
        return 1;
    }
    auto desktop = desktop::createDesktop();

    windows::DragHandle source(nullptr);
    source.setWindowTitle(QStringLiteral("bench source"));
    source.resize(64, 64);
    source.move(700, 600);
    source.show();
    windows::FaceDrag drag(*desktop);
    QString face;
    QObject::connect(&source, &windows::DragHandle::mouseDown, [&] { drag.pressed(face); });
    QObject::connect(&source, &windows::DragHandle::dragRequested, [&] { drag.start(&source); });
    QObject::connect(&source, &windows::DragHandle::mouseUp, [&] { drag.released(); });

    QProcess target;
    QString arrived;
    qint64 arrivedNs = 0;
    QElapsedTimer clock;
    clock.start();
    unsigned long targetWindow = 0;
    QObject::connect(&target, &QProcess::readyReadStandardOutput, [&] {
        while (target.canReadLine()) {
            const QString line = QString::fromUtf8(target.readLine()).chopped(1);
            if (line.startsWith(QLatin1String("ready "))) targetWindow = line.mid(6).toULong();
            if (line.startsWith(QLatin1String("got:"))) {
                arrived = line.mid(4);
                arrivedNs = clock.nsecsElapsed();
            }
        }
    });
    // Refusing the focus, the target can only get the text by the drop.
    target.start(QString::fromLocal8Bit(argv[1]), {QStringLiteral("--no-focus")});
    std::optional<QPoint> to;
    if (!waitFor([&] { return (to = hand->targetCentre(targetWindow)).has_value(); }, 20000)) {
        std::fprintf(stderr, "the paste target did not show up\n");
        return 1;
    }
    const QPoint from = source.mapToGlobal(source.rect().center());

    std::vector<double> arrivalMs;
    int lost = 0;
    for (int i = 0; i < runs; ++i) {
        face = QStringLiteral("(^o^)%1").arg(i);
        arrived.clear();
        // The drag runs in a nested event loop inside the move handling: the hand moves
        // from timers, never in line.
        qint64 dropNs = 0;
        bool released = false;
        std::vector<std::function<void()>> steps;
        steps.push_back([&] { hand->move(from); });
        steps.push_back([&] { hand->button(true); });
        for (int s = 1; s <= 8; ++s)
            steps.push_back([&, s] { hand->move(from + (*to - from) * s / 8); });
        for (int wiggle : {1, -1, 0})
            steps.push_back([&, wiggle] { hand->move(*to + QPoint(wiggle, 0)); });
        steps.push_back([&] {
            dropNs = clock.nsecsElapsed();
            hand->button(false);
            released = true;
        });
        int delay = 0;
        for (auto& step : steps) QTimer::singleShot(delay += 25, step);
        if (!waitFor([&] { return released && arrived == face; }, kWaitMs + delay)) {
            ++lost;
            waitFor([&] { return released && !drag.isDragging(); }, kWaitMs);
            continue;
        }
        arrivalMs.push_back((arrivedNs - dropNs) / 1e6);
        waitFor([&] { return !drag.isDragging(); }, kWaitMs);
    }
    std::printf("drop on %s: %zu runs, %d lost\n", qPrintable(QGuiApplication::platformName()),
                arrivalMs.size(), lost);
    std::printf("  drop to text arrived: median %.1f ms, p90 %.1f ms, min %.1f ms, max %.1f ms\n",
                percentile(arrivalMs, 0.5), percentile(arrivalMs, 0.9), percentile(arrivalMs, 0),
                percentile(arrivalMs, 1));
    target.kill();
    target.waitForFinished();
    return lost == 0 ? 0 : 1;
}

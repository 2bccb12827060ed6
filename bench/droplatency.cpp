// SPDX-License-Identifier: MIT
// Measures the time from the drop (the button released over the target) to the text arriving
// in a Qt text field of another program, with the program's own drag from a drag handle.
// Usage: bench_drop_latency PASTE_TARGET [RUNS]; run it through run-paste.sh latency, which
// provides the display server.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "desktop/session/createdesktop.h"
#include "latencysupport.h"
#include "windows/drag/draghandle.h"
#include "windows/drag/facedrag.h"
#ifdef PICORAN_BENCH_X11
#include "desktop/x11probe.h"
#endif
#ifdef PICORAN_BENCH_WAYLAND
#include "wayland/waylandprobe.h"
#endif

using bench::percentile;
using bench::waitFor;

namespace {

constexpr int kWaitMs = 5000;

/** The hand: moves the pointer and the left button of the display server. */
class Hand {
  public:
    virtual ~Hand() = default;
    virtual bool isReady() = 0;
    /**
     * Presses at from, moves to to with the button held and releases it there, calling
     * dropping() just before the release. May return before the drag is over.
     */
    virtual void drag(QPoint from, QPoint to, std::function<void()> dropping) = 0;
    /** The target's centre on the screen, once it is shown: its X window, its process. */
    virtual std::optional<QPoint> targetCentre(unsigned long window, qint64 pid) = 0;
    /** The source's centre on the screen, once it is in place. */
    virtual std::optional<QPoint> sourceCentre(QWidget& source) = 0;
};

#ifdef PICORAN_BENCH_X11
class X11Hand final : public Hand {
  public:
    bool isReady() override { return m_probe.isOpen(); }
    // The drag runs in a nested event loop inside the move handling: the hand moves from
    // timers, never in line.
    void drag(QPoint from, QPoint to, std::function<void()> dropping) override {
        std::vector<std::function<void()>> steps;
        steps.push_back([this, from] { m_probe.movePointer(from); });
        steps.push_back([this] { m_probe.pressButton(true); });
        for (int s = 1; s <= 8; ++s)
            steps.push_back(
                [this, from, to, s] { m_probe.movePointer(from + (to - from) * s / 8); });
        for (int wiggle : {1, -1, 0})
            steps.push_back([this, to, wiggle] { m_probe.movePointer(to + QPoint(wiggle, 0)); });
        steps.push_back([this, dropping] {
            dropping();
            m_probe.pressButton(false);
        });
        int delay = 0;
        for (auto& step : steps) QTimer::singleShot(delay += 25, step);
    }
    std::optional<QPoint> targetCentre(unsigned long window, qint64) override {
        if (!window || !m_probe.managedClient(window)) return std::nullopt;
        return m_probe.centre(window);
    }
    std::optional<QPoint> sourceCentre(QWidget& source) override {
        return source.mapToGlobal(source.rect().center());
    }

  private:
    X11Probe m_probe;
};
#endif

#ifdef PICORAN_BENCH_WAYLAND
// Windows cannot place themselves on Wayland: the compositor is asked to float them.
class WaylandHand final : public Hand {
  public:
    bool isReady() override { return m_probe.isReady(); }
    // The probe runs the steps from the event loop, the drag's own included; past the drag
    // distance it waits for the drag to have begun before moving on.
    void drag(QPoint from, QPoint to, std::function<void()> dropping) override {
        std::vector<WaylandProbe::Step> steps{{"move " + point(from), 100}, {"press", 100}};
        for (int s = 1; s <= 8; ++s) {
            const QPoint at = from + (to - from) * s / 8;
            WaylandProbe::Step step{"move " + point(at), 25};
            if ((at - from).manhattanLength() > QApplication::startDragDistance())
                step.until = m_started;
            steps.push_back(step);
        }
        steps.back().pauseMs = 100;  // the target has seen the last motion
        steps.push_back({"move " + point(to), 0, [dropping] {
                             dropping();
                             return true;
                         }});
        steps.push_back({"release", 0});
        m_probe.run(steps);
    }
    std::optional<QPoint> targetCentre(unsigned long window, qint64 pid) override {
        const QString title = QStringLiteral("paste target");
        if (!window || !WaylandProbe::place(title, {100, 100, 400, 120}, pid)) return std::nullopt;
        const auto where = WaylandProbe::windowGeometry(title, pid);
        return where ? std::optional<QPoint>(where->center()) : std::nullopt;
    }
    std::optional<QPoint> sourceCentre(QWidget& source) override {
        if (!WaylandProbe::place(&source, QRect(QPoint(700, 600), source.size())))
            return std::nullopt;
        return WaylandProbe::centreOnOutput(&source);
    }
    /** Whether the source's drag has begun. */
    void setStarted(std::function<bool()> started) { m_started = std::move(started); }

  private:
    static QByteArray point(QPoint p) {
        return QByteArray::number(p.x()) + ' ' + QByteArray::number(p.y());
    }
    WaylandProbe m_probe;
    std::function<bool()> m_started;
};
#endif

}  // namespace

int main(int argc, char** argv) {
    // The usage needs no display.
    const auto arguments = bench::pasteArguments(argc, argv, 50);
    if (!arguments) return 2;
    QApplication app(argc, argv);
    const int runs = arguments->runs;
    std::unique_ptr<Hand> hand;
#ifdef PICORAN_BENCH_X11
    if (QGuiApplication::platformName() == QLatin1String("xcb")) hand = std::make_unique<X11Hand>();
#endif
#ifdef PICORAN_BENCH_WAYLAND
    WaylandHand* wayland = nullptr;
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        auto made = std::make_unique<WaylandHand>();
        wayland = made.get();
        hand = std::move(made);
    }
#endif
    if (!hand || !hand->isReady()) {
        std::fprintf(stderr, "needs an X server or the Wayland test compositor\n");
        return 1;
    }
    auto desktop = desktop::createDesktop();

    windows::DragHandle source(nullptr);
    source.setWindowTitle(QStringLiteral("bench source"));
    source.resize(64, 64);
    source.move(700, 600);
    source.show();
    if (!waitFor([&] { return source.windowHandle() && source.windowHandle()->isExposed(); },
                 20000)) {
        std::fprintf(stderr, "the drag source was never shown\n");
        return 1;
    }
    windows::FaceDrag drag(*desktop);
    QString face;
    QObject::connect(&source, &windows::DragHandle::mouseDown, &source,
                     [&] { drag.pressed(face); });
    QObject::connect(&source, &windows::DragHandle::dragRequested, &source,
                     [&] { drag.start(&source); });
    QObject::connect(&source, &windows::DragHandle::mouseUp, &source, [&] { drag.released(); });
#ifdef PICORAN_BENCH_WAYLAND
    if (wayland) wayland->setStarted([&] { return drag.isDragging(); });
#endif

    QElapsedTimer clock;
    clock.start();
    bench::TargetOutput target(clock);
    // Refusing the focus, the target can only get the text by the drop.
    std::optional<QPoint> to;
    if (!target.start(arguments->target, {QStringLiteral("--no-focus")}, [&] {
            return (to = hand->targetCentre(target.window, target.process.processId())).has_value();
        }))
        return 1;
    const std::optional<QPoint> from = hand->sourceCentre(source);
    if (!from) {
        std::fprintf(stderr, "the drag source could not be placed\n");
        return 1;
    }

    std::vector<double> arrivalMs;
    int lost = 0;
    for (int i = 0; i < runs; ++i) {
        face = QStringLiteral("(^o^)%1").arg(i);
        target.arrived.clear();
        qint64 dropNs = 0;
        bool released = false;
        hand->drag(*from, *to, [&] {
            dropNs = clock.nsecsElapsed();
            released = true;
        });
        if (!waitFor([&] { return released && target.arrived == face; }, kWaitMs + 1000)) {
            ++lost;
            std::fprintf(stderr, "drop %d: nothing arrived\n", i);
            waitFor([&] { return released && !drag.isDragging(); }, kWaitMs);
            continue;
        }
        arrivalMs.push_back((target.arrivedNs - dropNs) / 1e6);
        waitFor([&] { return !drag.isDragging(); }, kWaitMs);
    }
    std::printf("drop on %s: %zu runs, %d lost\n", qPrintable(QGuiApplication::platformName()),
                arrivalMs.size(), lost);
    std::printf("  drop to text arrived: median %.1f ms, p90 %.1f ms, min %.1f ms, max %.1f ms\n",
                percentile(arrivalMs, 0.5), percentile(arrivalMs, 0.9), percentile(arrivalMs, 0),
                percentile(arrivalMs, 1));
    return lost == 0 ? 0 : 1;
}

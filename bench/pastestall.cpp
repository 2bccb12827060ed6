// SPDX-License-Identifier: MIT
// Measures how long the program stops answering while it pastes: the longest gap between two
// turns of the event loop (a 1 ms timer's ticks) during each paste into a window found by its
// title, from the start of the delivery to its answer. The palette can repaint only between
// two turns, so a gap over a frame (16 ms) is a frozen palette.
// Usage: bench_paste_stall PASTE_TARGET [RUNS]; run it through run-paste.sh stall, which
// provides an X server and the tests' headless sway.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/facedelivery.h"
#include "desktop/session/createdesktop.h"
#include "latencysupport.h"
#ifdef PICORAN_BENCH_WAYLAND
#include "wayland/waylandprobe.h"
#endif

namespace {

constexpr int kWaitMs = 5000;
constexpr double kFrameMs = 16;

}  // namespace

int main(int argc, char** argv) {
    // The usage needs no display.
    const auto arguments = bench::pasteArguments(argc, argv, 50);
    if (!arguments) return 2;
    QApplication app(argc, argv);
    const int runs = arguments->runs;
    const auto desktop = desktop::createDesktop({});
    // Its ways to type are found in the background, as after the program's first frame.
    bool started = false;
    desktop->start([&started](desktop::PasteKeysWay) { started = true; });

    // Our own window, as the palette a click pastes from.
    QLineEdit own;
    bench::showOwnWindow(own);

    QElapsedTimer clock;
    clock.start();
    bench::TargetOutput target(clock);
    if (!target.start(arguments->target)) return 1;
    (void)bench::waitFor([] { return false; }, 1000);  // mapped and listed
    if (!bench::waitFor([&] { return started; }, 20000)) {
        std::fprintf(stderr, "the desktop did not say how it types\n");
        return 1;
    }

    // Our window takes the focus as a click on the palette gives it: on Wayland only a click
    // does, and the compositor takes our copy only from the focused window.
    std::function<bool()> focusOwn = [&] {
        own.activateWindow();
        return bench::waitFor([] { return false; }, 100), true;
    };
#ifdef PICORAN_BENCH_WAYLAND
    std::optional<WaylandProbe> hand;
    std::optional<QPoint> ownAt;
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        hand.emplace();
        if (!hand->isReady() || !WaylandProbe::place(&own, QRect(QPoint(700, 600), own.size())) ||
            !(ownAt = WaylandProbe::centreOnOutput(&own))) {
            std::fprintf(stderr, "could not place our window on the compositor\n");
            return 1;
        }
        focusOwn = [&] {
            return hand->click(*ownAt) &&
                   bench::waitFor([&] { return WaylandProbe::isFocused(own.windowTitle()); },
                                  kWaitMs);
        };
    }
#endif

    qint64 lastTurnNs = clock.nsecsElapsed();
    double longestMs = 0;
    QTimer turn;
    turn.setTimerType(Qt::PreciseTimer);
    turn.setInterval(1);
    QObject::connect(&turn, &QTimer::timeout, &turn, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestMs = std::max(longestMs, double(now - lastTurnNs) / 1e6);
        lastTurnNs = now;
    });
    turn.start();

    // One series of pastes into the window of that title: the longest gap of each, and how
    // many were not answered or, where they should have been, not pasted.
    struct Series {
        std::vector<double> gaps;
        int lost = 0;
        int notPasted = 0;
    };
    auto measure = [&](const QString& title, int count, bool pastes) {
        Series series;
        for (int i = 0; i < count; ++i) {
            if (!focusOwn()) {
                ++series.lost;
                continue;
            }
            const QString face = QStringLiteral("(ｰ_ｰ#)♡%1").arg(i);
            desktop->copyText(face);
            target.arrived.clear();
            desktop::DeliveryRequest request;
            request.gesture = desktop::Gesture::Titled;
            request.face = face;
            request.title = title;
            auto answer = std::make_shared<std::optional<desktop::DeliveryOutcome>>();
            lastTurnNs = clock.nsecsElapsed();
            longestMs = 0;
            desktop->delivery().deliver(
                request, [answer](const desktop::DeliveryAnswer& a) { *answer = a.outcome; });
            if (!bench::waitFor([&] { return answer->has_value(); }, kWaitMs)) {
                ++series.lost;
                continue;
            }
            series.gaps.push_back(
                std::max(longestMs, double(clock.nsecsElapsed() - lastTurnNs) / 1e6));
            if (pastes && (**answer != desktop::DeliveryOutcome::Pasted ||
                           !bench::waitFor([&] { return target.arrived == face; }, kWaitMs)))
                ++series.notPasted;
        }
        return series;
    };
    auto print = [](const char* name, const Series& series) {
        const auto& g = series.gaps;
        const auto over = std::count_if(g.begin(), g.end(), [](double v) { return v > kFrameMs; });
        std::printf(
            "%s, %s: %zu runs, %d unanswered, %d not pasted\n"
            "  longest event-loop gap per paste: median %.1f ms, p90 %.1f ms, max %.1f ms; "
            "%lld over %.0f ms\n",
            qPrintable(QGuiApplication::platformName()), name, g.size(), series.lost,
            series.notPasted, bench::percentile(g, 0.5), bench::percentile(g, 0.9),
            bench::percentile(g, 1), static_cast<long long>(over), kFrameMs);
    };

    const Series pasted = measure(QStringLiteral("paste target"), runs, true);
    print("paste by title", pasted);
    int failed = pasted.lost + pasted.notPasted;
    // A window that never takes the focus costs the whole bounded wait for it (X11 only: a
    // Wayland window has no say in its activation).
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        bench::TargetOutput refusing(clock);
        if (!refusing.start(arguments->target,
                            {QStringLiteral("--no-focus"), QStringLiteral("--title"),
                             QStringLiteral("refusing target")}))
            return 1;
        (void)bench::waitFor([] { return false; }, 500);
        const Series refused =
            measure(QStringLiteral("refusing target"), std::max(1, runs / 5), false);
        print("into a window that refuses the focus", refused);
        failed += refused.lost;
    }
    return failed == 0 ? 0 : 1;
}

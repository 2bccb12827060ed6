// SPDX-License-Identifier: MIT
// Measures the time from the paste call to the text arriving in a Qt text field on X11.
// Usage: bench_paste_latency PASTE_TARGET [RUNS]; run it through run-paste.sh latency, which
// provides an X server. Three series: starting with the focus on our own window, as after a
// press on a face button (activation included), into a target that already has it, and from
// our own window into the target found by its title, as a click on the palette does.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "desktop/x11/x11desktop.h"
#include "desktop/x11probe.h"
#include "latencysupport.h"

using bench::percentile;
using bench::waitFor;

namespace {

constexpr int kWaitMs = 5000;

struct Series {
    std::vector<double> arrivalMs;
    std::vector<double> callMs;
    int lost = 0;
};

void print(const char* name, const Series& series) {
    const auto& a = series.arrivalMs;
    std::printf("%s: %zu runs, %d lost\n", name, a.size(), series.lost);
    std::printf(
        "  paste call to text arrived: median %.1f ms, p90 %.1f ms, min %.1f ms, "
        "max %.1f ms\n",
        percentile(a, 0.5), percentile(a, 0.9), percentile(a, 0), percentile(a, 1));
    std::printf("  the paste call itself:      median %.1f ms, max %.1f ms\n",
                percentile(series.callMs, 0.5), percentile(series.callMs, 1));
}

}  // namespace

int main(int argc, char** argv) {
    // The usage needs no display.
    const auto arguments = bench::pasteArguments(argc, argv, 200);
    if (!arguments) return 2;
    QApplication app(argc, argv);
    const int runs = arguments->runs;
    auto desktop = desktop::X11Desktop::open();
    X11Probe probe;
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !desktop || !probe.isOpen()) {
        std::fprintf(stderr, "needs an X server (QT_QPA_PLATFORM=xcb)\n");
        return 1;
    }

    QLineEdit own;
    bench::showOwnWindow(own, QPoint(700, 600));

    QElapsedTimer clock;
    clock.start();
    bench::TargetOutput target(clock);
    if (!target.start(arguments->target, {},
                      [&] { return probe.managedClient(target.window) != 0; }))
        return 1;
    probe.movePointer(probe.centre(target.window));

    auto measure = [&](bool fromOwnWindow, bool byTitle) {
        Series series;
        for (int i = 0; i < runs; ++i) {
            if (fromOwnWindow) {
                own.activateWindow();
                if (!waitFor([&] { return probe.focus() == own.winId(); }, kWaitMs)) {
                    ++series.lost;
                    continue;
                }
            }
            const QString face = QStringLiteral("(^o^)%1").arg(i);
            desktop->copyText(face);
            target.arrived.clear();
            const qint64 startNs = clock.nsecsElapsed();
            if (byTitle) {
                desktop->pasteIntoTitled(QStringLiteral("paste target"), face,
                                         [](desktop::TitledPaste) {});
            } else {
                desktop->pasteAtCursor(face, [](desktop::PointerPaste) {});
            }
            const qint64 calledNs = clock.nsecsElapsed();
            if (!waitFor([&] { return target.arrived == face; }, kWaitMs)) {
                ++series.lost;
                continue;
            }
            series.callMs.push_back((calledNs - startNs) / 1e6);
            series.arrivalMs.push_back((target.arrivedNs - startNs) / 1e6);
        }
        return series;
    };

    const Series fromOwn = measure(true, false);
    const Series focused = measure(false, false);
    const Series byTitle = measure(true, true);
    print("from our own window (activation included)", fromOwn);
    print("into the already focused target", focused);
    print("from our own window into the target found by its title", byTitle);
    return fromOwn.lost + focused.lost + byTitle.lost == 0 ? 0 : 1;
}

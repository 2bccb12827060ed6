// SPDX-License-Identifier: MIT
// The keyboard picker on X11, with the program running: the chord to the picker shown, a
// start with --pick to the picker shown, and a pick to the face arrived in the target.
//   bench_picker_latency PASTE_TARGET PICORAN [RUNS]

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

#include "app/program.h"
#include "desktop/x11probe.h"
#include "latencysupport.h"
#include "store/keys.h"
#include "store/settingsstore.h"
#include "windows/picker/picker.h"
#include "windows/picker/pickerwindow.h"

namespace {

constexpr int kWaitMs = 5000;

void report(const char* what, const std::vector<double>& ms, int runs) {
    std::printf("%-34s median %6.1f ms   p90 %6.1f ms   (%zu of %d arrived)\n", what,
                bench::percentile(ms, 0.5), bench::percentile(ms, 0.9), ms.size(), runs);
}

double msSince(const QElapsedTimer& clock, qint64 fromNs) {
    return double(clock.nsecsElapsed() - fromNs) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PASTE_TARGET PICORAN [RUNS]\n", argv[0]);
        return 2;
    }
    QTemporaryDir config, runtime;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString picoran = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 30;

    QElapsedTimer clock;
    clock.start();
    bench::TargetOutput target(clock);
    target.process.start(QString::fromLocal8Bit(argv[1]),
                         {"--title", "bench target", "--at", "40,40"});
    {
        // The main window well away from the target, which the clicks must reach.
        store::SettingsStore stored;
        stored.writeTwips(store::Area::Picoran, store::keys::kFormMain, store::keys::kTop,
                          600 * 15);
        stored.writeTwips(store::Area::Picoran, store::keys::kFormMain, store::keys::kLeft,
                          600 * 15);
        stored.sync();
    }
    X11Probe hand;
    if (!hand.isOpen() || !bench::waitFor([&] { return target.window != 0; }, kWaitMs) ||
        !bench::waitFor([&] { return hand.managedClient(target.window) != 0; }, kWaitMs)) {
        std::fputs("no paste target\n", stderr);
        return 1;
    }
    app::Program program;
    program.setExitFunction([](int) {});
    if (!program.startUp()) return 1;
    bench::waitFor([] { return false; }, 300);  // the shortcut is grabbed once the loop runs

    auto focusTarget = [&] {
        // As a user clicks: the window manager sees the pointer arrive, then the press.
        hand.movePointer(hand.centre(target.window));
        bench::waitFor([] { return false; }, 30);
        hand.pressButton(true);
        bench::waitFor([] { return false; }, 30);
        hand.pressButton(false);
        return bench::waitFor([&] { return hand.managedClient(hand.focus()) == target.window; },
                              kWaitMs);
    };
    auto pickerShown = [&] {
        windows::Picker* picker = program.picker();
        windows::PickerWindow* window = picker ? picker->window() : nullptr;
        return window && window->isVisible() && hand.isViewable(window->winId());
    };
    auto pickerGone = [&] {
        windows::Picker* picker = program.picker();
        return !picker || !picker->window() || !hand.isViewable(picker->window()->winId());
    };

    std::vector<double> chord, command, pick;
    for (int i = 0; i < runs; ++i) {
        if (!focusTarget()) {
            std::fprintf(stderr, "run %d: the target did not take the focus\n", i);
            continue;
        }
        hand.pressKey("Control_L", true);
        hand.pressKey("Alt_L", true);
        qint64 from = clock.nsecsElapsed();
        hand.typeKey("k");
        const bool shown = bench::waitFor(pickerShown, kWaitMs);
        if (shown) chord.push_back(msSince(clock, from));
        hand.pressKey("Alt_L", false);
        hand.pressKey("Control_L", false);
        if (!shown) {
            std::fprintf(stderr, "run %d: the chord opened no picker\n", i);
            continue;
        }
        bench::waitFor([] { return false; }, 20);
        target.arrived.clear();
        from = clock.nsecsElapsed();
        hand.typeKey(i % 2 ? "1" : "2");
        if (bench::waitFor([&] { return !target.arrived.isEmpty(); }, kWaitMs))
            pick.push_back(double(target.arrivedNs - from) / 1e6);
        if (!bench::waitFor(pickerGone, kWaitMs))
            std::fprintf(stderr, "run %d: the pick did not close the picker\n", i);

        if (!focusTarget()) continue;
        QProcess start;
        from = clock.nsecsElapsed();
        start.start(picoran, {"--pick"});
        if (bench::waitFor(pickerShown, kWaitMs)) command.push_back(msSince(clock, from));
        bench::waitFor([&] { return start.state() == QProcess::NotRunning; }, kWaitMs);
        if (!bench::waitFor([&] { return program.picker()->window()->isActiveWindow(); }, kWaitMs))
            std::fprintf(stderr, "run %d: the picker opened by --pick has no focus\n", i);
        hand.typeKey("Escape");
        if (!bench::waitFor(pickerGone, kWaitMs))
            std::fprintf(stderr, "run %d: Esc did not close the picker\n", i);
    }
    std::printf("picker on X11, %d runs\n", runs);
    report("chord -> picker viewable", chord, runs);
    report("picoran --pick -> picker viewable", command, runs);
    report("pick -> face arrived in the target", pick, runs);
    return chord.size() == size_t(runs) && pick.size() == size_t(runs) &&
                   command.size() == size_t(runs)
               ? 0
               : 1;
}

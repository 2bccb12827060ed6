// SPDX-License-Identifier: MIT
// The keyboard picker with the program running. On X11: the chord to the picker shown, a
// start with --pick to the picker shown, and a pick to the face arrived in the target. On the
// tests' headless sway: a start with --pick to the picker focused, and a pick to the face
// arrived in the target, into a field only clicked and into one typed in. A face has arrived
// when the target's field changed, by the target's own stamp on the monotonic clock.
//   bench_picker_latency PASTE_TARGET PICORAN [RUNS]; run-picker-latency.sh provides the
//   display servers. With PICORAN_BENCH_FCITX5_ADDON naming our fcitx5 addon's description,
//   an fcitx5 with the addon runs too (on the private bus the script gives it), the target and
//   the program type through it, and the pick goes through the addon.

#include <QApplication>
#include <QDir>
#include <QListView>
#include <QTemporaryDir>
#include <cstdio>

#include "app/program.h"
#include "windows/remote/remotepalette.h"
#ifdef PICORAN_BENCH_FCITX5
#include "system/fcitxclient.h"
#endif
#include "latencysupport.h"
#include "store/settings/keys.h"
#include "store/settings/settingsstore.h"
#include "windows/main/mainwindow.h"
#include "windows/picker/picker.h"
#include "windows/picker/pickerwindow.h"
#ifdef PICORAN_BENCH_X11
#include "desktop/x11probe.h"
#endif
#ifdef PICORAN_BENCH_WAYLAND
#include "wayland/waylandprobe.h"
#endif

namespace {

constexpr int kWaitMs = 5000;
const QString kTargetTitle = QStringLiteral("bench target");

void report(const char* what, const std::vector<double>& ms, int runs) {
    std::printf(
        "%-36s median %6.1f ms  p10 %6.1f  p90 %6.1f  p99 %6.1f  max %6.1f ms  (%zu of %d)\n", what,
        bench::percentile(ms, 0.5), bench::percentile(ms, 0.1), bench::percentile(ms, 0.9),
        bench::percentile(ms, 0.99), bench::percentile(ms, 1.0), ms.size(), runs);
}

double msSince(const QElapsedTimer& clock, qint64 fromNs) {
    return double(clock.nsecsElapsed() - fromNs) / 1e6;
}

windows::PickerWindow* pickerWindow(app::Program& program) {
    windows::Picker* picker = program.picker();
    return picker ? picker->window() : nullptr;
}

#ifdef PICORAN_BENCH_WAYLAND
// The moment the first key press reaches the watched widget, on the target's clock.
class KeyClock final : public QObject {
  public:
    explicit KeyClock(QWidget* watched) : m_watched(watched) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    qint64 pressedNs = 0;

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!pressedNs && receiver == m_watched && event->type() == QEvent::KeyPress)
            pressedNs = bench::monotonicNs();
        return false;
    }

  private:
    QWidget* m_watched;
};
#endif

// What every run needs: the program, the target it pastes into, and the clock.
struct Bench {
    app::Program& program;
    bench::TargetOutput& target;
    const QElapsedTimer& clock;
    QString picoran;
    int runs;
    /** Picks go through fcitx5's addon. */
    bool throughAddon = false;

    const char* pickRow() const {
        return throughAddon ? "pick -> arrived through the addon"
                            : "pick -> face arrived in the target";
    }
    /** Counts a pick that arrived the way this run measures. */
    void arrivedAs(int& through) const {
        // The title follows the addon's answer, which may come a moment after the face.
        if (throughAddon &&
            bench::waitFor(
                [this] { return program.palette().windowTitle().endsWith(QStringLiteral("→IME")); },
                500))
            ++through;
    }
};

#ifdef PICORAN_BENCH_X11
int runOnX11(Bench& b) {
    X11Probe hand;
    bench::TargetOutput& target = b.target;
    app::Program& program = b.program;
    if (!hand.isOpen() || !bench::waitFor([&] { return target.window != 0; }, kWaitMs) ||
        !bench::waitFor([&] { return hand.managedClient(target.window) != 0; }, kWaitMs)) {
        std::fputs("no paste target\n", stderr);
        return 1;
    }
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
        windows::PickerWindow* window = pickerWindow(program);
        return window && window->isVisible() && hand.isViewable(window->winId());
    };
    auto pickerGone = [&] {
        windows::PickerWindow* window = pickerWindow(program);
        return !window || !hand.isViewable(window->winId());
    };

    std::vector<double> chord, command, pick;
    int through = 0;
    for (int i = 0; i < b.runs; ++i) {
        if (!focusTarget()) {
            std::fprintf(stderr, "run %d: the target did not take the focus\n", i);
            continue;
        }
        hand.pressKey("Control_L", true);
        hand.pressKey("Alt_L", true);
        qint64 from = b.clock.nsecsElapsed();
        hand.typeKey("k");
        const bool shown = bench::waitFor(pickerShown, kWaitMs);
        if (shown) chord.push_back(msSince(b.clock, from));
        hand.pressKey("Alt_L", false);
        hand.pressKey("Control_L", false);
        if (!shown) {
            std::fprintf(stderr, "run %d: the chord opened no picker\n", i);
            continue;
        }
        bench::waitFor([] { return false; }, 20);
        target.arrived.clear();
        const qint64 typed = bench::monotonicNs();
        hand.typeKey(i % 2 ? "1" : "2");
        if (bench::waitFor([&] { return !target.arrived.isEmpty(); }, kWaitMs)) {
            pick.push_back(double(target.stampedNs - typed) / 1e6);
            b.arrivedAs(through);
        }
        if (!bench::waitFor(pickerGone, kWaitMs)) {
            std::fprintf(stderr, "run %d: the pick did not close the picker\n", i);
            pickerWindow(program)->hide();
        }

        if (!focusTarget()) continue;
        QProcess start;
        from = b.clock.nsecsElapsed();
        start.start(b.picoran, {"--pick"});
        if (bench::waitFor(pickerShown, kWaitMs)) command.push_back(msSince(b.clock, from));
        bench::waitFor([&] { return start.state() == QProcess::NotRunning; }, kWaitMs);
        if (!bench::waitFor([&] { return pickerWindow(program)->isActiveWindow(); }, kWaitMs))
            std::fprintf(stderr, "run %d: the picker opened by --pick has no focus\n", i);
        hand.typeKey("Escape");
        if (!bench::waitFor(pickerGone, kWaitMs)) {
            // Typed the moment the picker became active, the press can reach the window that
            // had the focus before it; a user would press again. Left open, the picker would
            // sit under the pointer over the target and take every later click.
            std::fprintf(stderr, "run %d: Esc did not close the picker\n", i);
            pickerWindow(program)->hide();
        }
    }
    std::printf("picker on X11 (Xvfb, openbox), %d runs\n", b.runs);
    report("chord -> picker viewable", chord, b.runs);
    report("picoran --pick -> picker viewable", command, b.runs);
    report(b.throughAddon ? "key 1/2 -> arrived through the addon"
                          : "key 1/2 -> face arrived in the target",
           pick, b.runs);
    if (b.throughAddon) std::printf("  %d of the picks went through the addon\n", through);
    const size_t all = size_t(b.runs);
    return chord.size() == all && pick.size() == all && command.size() == all ? 0 : 1;
}
#endif

#ifdef PICORAN_BENCH_WAYLAND
int runOnSway(Bench& b) {
    WaylandProbe hand;
    bench::TargetOutput& target = b.target;
    app::Program& program = b.program;
    const qint64 pid = target.process.processId();
    if (!hand.isReady() || !bench::waitFor([&] { return target.window != 0; }, kWaitMs) ||
        !WaylandProbe::place(kTargetTitle, {100, 100, 400, 120}, pid) ||
        !WaylandProbe::place(&program.mainWindow(), QRect(QPoint(50, 650), QSize()))) {
        std::fputs("no paste target on the compositor\n", stderr);
        return 1;
    }
    const auto where = WaylandProbe::windowGeometry(kTargetTitle, pid);
    if (!where) return 1;
    auto focusTarget = [&] {
        if (WaylandProbe::isFocused(kTargetTitle, pid)) return true;
        hand.click(where->center());
        return bench::waitFor([&] { return WaylandProbe::isFocused(kTargetTitle, pid); }, kWaitMs);
    };
    auto pickerFocused = [&] {
        windows::PickerWindow* window = pickerWindow(program);
        return window && window->isVisible() && window->isActiveWindow();
    };

    // The first half picks into a field only clicked, the second into one typed in first, as
    // a user writing does: the input method then knows the field from its keys.
    std::vector<double> command, clicked, typed;
    int through = 0;
    for (int i = 0; i < b.runs; ++i) {
        if (!focusTarget()) {
            std::fprintf(stderr, "run %d: the target did not take the focus\n", i);
            continue;
        }
        const bool typeFirst = i >= b.runs / 2;
        if (typeFirst) {
            target.arrived.clear();
            if (!WaylandProbe::type(QStringLiteral("a")) ||
                !bench::waitFor([&] { return target.arrived == QLatin1String("a"); }, kWaitMs))
                std::fprintf(stderr, "run %d: the letter typed into the target did not arrive\n",
                             i);
        }
        std::vector<double>& pick = typeFirst ? typed : clicked;
        // As a compositor binding runs it.
        QProcess start;
        qint64 from = b.clock.nsecsElapsed();
        start.start(b.picoran, {"--pick"});
        const bool focused = bench::waitFor(pickerFocused, kWaitMs);
        if (focused) command.push_back(msSince(b.clock, from));
        bench::waitFor([&] { return start.state() == QProcess::NotRunning; }, kWaitMs);
        if (!focused) {
            std::fprintf(stderr, "run %d: the picker took no focus\n", i);
            continue;
        }
        // A real key through the compositor, so the copy it makes is a client's answer to
        // input, as the compositor wants; timed from the moment the picker receives it, as
        // the typing tool takes a while to connect.
        target.arrived.clear();
        KeyClock key(pickerWindow(program)->list());
        if (!WaylandProbe::type(i % 2 ? QStringLiteral("1") : QStringLiteral("2")))
            std::fprintf(stderr, "run %d: the key could not be typed\n", i);
        if (bench::waitFor([&] { return !target.arrived.isEmpty() && key.pressedNs; }, kWaitMs)) {
            pick.push_back(double(target.stampedNs - key.pressedNs) / 1e6);
            b.arrivedAs(through);
        } else
            std::fprintf(stderr, "run %d: no face arrived\n", i);
        bench::waitFor([&] { return WaylandProbe::isFocused(kTargetTitle, pid); }, kWaitMs);
    }
    std::printf("picker on headless sway, %d runs\n", b.runs);
    report("picoran --pick -> picker focused", command, b.runs);
    const int half = b.runs / 2;
    report(b.pickRow(), typed, b.runs - half);
    report("  ... into a field only clicked", clicked, half);
    if (b.throughAddon) std::printf("  %d of the picks went through the addon\n", through);
    const size_t all = size_t(b.runs);
    return clicked.size() + typed.size() == all && command.size() == all ? 0 : 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PASTE_TARGET PICORAN [RUNS]\n", argv[0]);
        return 2;
    }
    QTemporaryDir config, runtime;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString addonConf = qEnvironmentVariable("PICORAN_BENCH_FCITX5_ADDON");
    // What a session with fcitx5 sets; the program and the target type through it.
    if (!addonConf.isEmpty()) {
        qputenv("QT_IM_MODULE", "fcitx");
        qputenv("GTK_IM_MODULE", "fcitx");
        qputenv("XMODIFIERS", "@im=fcitx");
    }
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
#ifdef PICORAN_BENCH_FCITX5
    testing::FcitxServer fcitx;
    if (!addonConf.isEmpty()) {
        fcitx.setRuntimeDir(runtime.path());
        fcitx.addAddon(addonConf);
        QString error;
        if (!fcitx.start(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
#else
    if (!addonConf.isEmpty()) {
        std::fputs("built without fcitx5's addon\n", stderr);
        return 1;
    }
#endif

    QElapsedTimer clock;
    clock.start();
    bench::TargetOutput target(clock);
    target.process.start(QString::fromLocal8Bit(argv[1]),
                         {"--title", kTargetTitle, "--at", "40,40", "--stamp"});
    {
        // The main window well away from the target, which the clicks must reach.
        store::SettingsStore stored;
        stored.writeTwips(store::Area::Picoran, store::keys::kFormMain, store::keys::kTop,
                          600 * 15);
        stored.writeTwips(store::Area::Picoran, store::keys::kFormMain, store::keys::kLeft,
                          600 * 15);
        stored.sync();
    }
    app::Program program;
    program.setExitFunction([](int) {});
    if (!program.startUp()) return 1;
    Bench b{program,
            target,
            clock,
            QString::fromLocal8Bit(argv[2]),
            argc > 3 ? std::max(1, atoi(argv[3])) : 30,
            !addonConf.isEmpty()};
#ifdef PICORAN_BENCH_X11
    if (QGuiApplication::platformName() == QLatin1String("xcb")) return runOnX11(b);
#endif
#ifdef PICORAN_BENCH_WAYLAND
    if (QGuiApplication::platformName() == QLatin1String("wayland")) return runOnSway(b);
#endif
    std::fputs("needs an X server or the Wayland test compositor\n", stderr);
    return 1;
}

// SPDX-License-Identifier: MIT
#pragma once

// What the paste, stall and drop benchmarks share: their arguments, our own window, the paste
// target's output, the wait and the figures.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPoint>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

namespace bench {

inline double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

// Spins the event loop (the clipboard owner must answer the target) until done() holds.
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

/** The monotonic clock, in nanoseconds: the paste target's stamps are on it. */
inline qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

/** PASTE_TARGET [RUNS], the arguments of the paste benchmarks. */
struct PasteArguments {
    QString target;
    int runs = 0;
};

/** The arguments, or nothing (the usage printed) when the target is missing. */
inline std::optional<PasteArguments> pasteArguments(int argc, char** argv, int defaultRuns) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PASTE_TARGET [RUNS]\n", argv[0]);
        return std::nullopt;
    }
    return PasteArguments{QString::fromLocal8Bit(argv[1]),
                          argc > 2 ? std::max(1, std::atoi(argv[2])) : defaultRuns};
}

/** Shows our own window (a widget), as the palette a paste starts from; at, where the window
    manager lets a window place itself. A template, so the benchmarks without widgets build. */
template <class Widget>
void showOwnWindow(Widget& own, std::optional<QPoint> at = std::nullopt) {
    own.setWindowTitle(QStringLiteral("bench"));
    own.resize(300, 60);
    if (at) own.move(*at);
    own.show();
}

/** The paste target program, read as its lines come: "ready <id>", then "got:<text>" for
    every text, with the moment it arrived on the given clock; started with --stamp, also the
    moment the text reached its field (stampedNs, monotonicNs()). */
class TargetOutput final {
  public:
    explicit TargetOutput(const QElapsedTimer& clock) : m_clock(clock) {
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
                         [this] { read(); });
    }
    ~TargetOutput() {
        process.kill();
        process.waitForFinished();
    }

    /**
     * Starts the target and waits until it said which window it shows and shown() holds (the
     * window manager has it, say); says so when it never does.
     */
    bool start(const QString& program, const QStringList& arguments = {},
               const std::function<bool()>& shown = nullptr) {
        process.start(program, arguments);
        if (waitFor([&] { return window != 0 && (!shown || shown()); }, kShowMs)) return true;
        std::fprintf(stderr, "the paste target did not show up\n");
        return false;
    }

    QProcess process;
    unsigned long window = 0;
    QString arrived;
    qint64 arrivedNs = 0;
    qint64 stampedNs = 0;

  private:
    // A loaded machine may take seconds to start a Qt or GTK program.
    static constexpr int kShowMs = 20000;

    void read() {
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).chopped(1);
            if (line.startsWith(QLatin1String("ready "))) window = line.mid(6).toULong();
            if (line.startsWith(QLatin1String("at:"))) stampedNs = line.mid(3).toLongLong();
            if (line.startsWith(QLatin1String("got:"))) {
                arrived = line.mid(4);
                arrivedNs = m_clock.nsecsElapsed();
            }
        }
    }

    const QElapsedTimer& m_clock;
};

}  // namespace bench

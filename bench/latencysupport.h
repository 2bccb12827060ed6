// SPDX-License-Identifier: MIT
#pragma once

// What the paste and drop latency benchmarks share: the paste target's output, the wait and
// the figures.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <ctime>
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

    QProcess process;
    unsigned long window = 0;
    QString arrived;
    qint64 arrivedNs = 0;
    qint64 stampedNs = 0;

  private:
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

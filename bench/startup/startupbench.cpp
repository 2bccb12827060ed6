// SPDX-License-Identifier: MIT
// Start-up benchmark: time from starting a program to its main window being viewable on the
// X server, and its resident memory shortly after, for the program and for a baseline Qt
// window (once with Latin captions, once with Japanese ones in the Japanese fonts), in
// alternating runs; prints the medians and the ratios.
//   startup_bench PROGRAM PROGRAM_TITLE BASELINE BASELINE_TITLE [RUNS]
// Needs DISPLAY; run-startup.sh starts a private server for it.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

// Xlib last: its macros clash with Qt's names.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
// clang-format on

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Resident {
    long totalKb = -1;
    // Where it goes: the heap and other private memory, mapped files (our binary and the
    // libraries' pages), and shared memory (the window's buffer in the X server).
    long anonKb = 0;
    long fileKb = 0;
    long shmemKb = 0;
};

struct Sample {
    double ms = -1;
    Resident resident;
};

unsigned long cardinal(Display* d, Window w, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long value = 0;
    if (XGetWindowProperty(d, w, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && count == 1 && format == 32)
        value = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return value;
}

QString utf8Property(Display* d, Window w, Atom property, Atom utf8) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString text;
    if (XGetWindowProperty(d, w, property, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data)
        text = QString::fromUtf8(reinterpret_cast<char*>(data), int(count));
    if (data) XFree(data);
    return text;
}

// A viewable window of the process with this title, searched two levels below the root
// (a window manager puts each client inside a frame).
bool titledWindowViewable(Display* d, pid_t pid, const QString& title) {
    static const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    static const Atom nameAtom = XInternAtom(d, "_NET_WM_NAME", False);
    static const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    std::vector<Window> level{DefaultRootWindow(d)};
    for (int depth = 0; depth < 2; ++depth) {
        std::vector<Window> next;
        for (Window parent : level) {
            Window root = 0, up = 0, *children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(d, parent, &root, &up, &children, &n)) continue;
            for (unsigned int i = 0; i < n; ++i) {
                const Window w = children[i];
                next.push_back(w);
                if (cardinal(d, w, pidAtom) != static_cast<unsigned long>(pid)) continue;
                XWindowAttributes attributes;
                if (XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable &&
                    utf8Property(d, w, nameAtom, utf8) == title) {
                    XFree(children);
                    return true;
                }
            }
            if (children) XFree(children);
        }
        level = std::move(next);
    }
    return false;
}

Resident resident(pid_t pid) {
    Resident r;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return r;
    const std::pair<const char*, long*> fields[] = {{"VmRSS:", &r.totalKb},
                                                    {"RssAnon:", &r.anonKb},
                                                    {"RssFile:", &r.fileKb},
                                                    {"RssShmem:", &r.shmemKb}};
    for (const QByteArray& line : status.readAll().split('\n'))
        for (const auto& [key, value] : fields)
            if (line.startsWith(key))
                *value =
                    line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').first().toLong();
    return r;
}

struct Command {
    QByteArray program;
    QByteArray argument;  // empty: none
    QString title;
};

pid_t start(const Command& command) {
    pid_t pid = 0;
    char* argv[] = {
        const_cast<char*>(command.program.constData()),
        command.argument.isEmpty() ? nullptr : const_cast<char*>(command.argument.constData()),
        nullptr};
    const QByteArray& program = command.program;
    if (posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ) != 0) return -1;
    return pid;
}

void stop(pid_t pid, int signal) {
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

Sample measure(Display* d, const Command& command) {
    Sample sample;
    const Clock::time_point t0 = Clock::now();
    const pid_t pid = start(command);
    if (pid < 0) return sample;
    while (Clock::now() - t0 < std::chrono::seconds(20)) {
        if (titledWindowViewable(d, pid, command.title)) {
            sample.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // Let the first paint and the palette's layout settle before reading the memory.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    sample.resident = resident(pid);
    // SIGTERM: the program ends as it does at logout and leaves no stale lock, whose removal
    // would otherwise be timed at every start.
    stop(pid, SIGTERM);
    return sample;
}

template <class T>
T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The value a fraction q of the way up the sorted samples (nearest rank).
double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const size_t i = std::min(values.size() - 1, size_t(q * double(values.size() - 1) + 0.5));
    return values[i];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s PROGRAM TITLE BASELINE BASELINE_TITLE [RUNS]\n", argv[0]);
        return 2;
    }
    // Windows come and go while the tree is searched; a vanished one is no error here.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "startup_bench: no X display\n");
        return 1;
    }
    const std::vector<Command> commands{
        {argv[1], {}, QString::fromUtf8(argv[2])},
        {argv[3], {}, QString::fromUtf8(argv[4])},
        {argv[3], "--japanese", QString::fromUtf8(argv[4])},
    };
    const int runs = argc > 5 ? std::max(1, atoi(argv[5])) : 21;

    // A store and a runtime folder of the benchmark's own, left in the state of a normal
    // second start by a first run that stored everything.
    // The runtime folder on tmpfs, as a desktop session's /run/user/UID is: on disk, the
    // single-instance lock's fsync would be timed at every start.
    QTemporaryDir config;
    QTemporaryDir runtime(QDir(QStringLiteral("/dev/shm")).exists()
                              ? QStringLiteral("/dev/shm/picoran-bench-XXXXXX")
                              : QDir::tempPath() + QStringLiteral("/picoran-bench-XXXXXX"));
    setenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()).constData(), 1);
    setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()).constData(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    for (const Command& c : commands) measure(d, c);

    const size_t n = commands.size();
    std::vector<std::vector<double>> ms(n);
    std::vector<std::vector<long>> kb(n), anonKb(n), fileKb(n), shmemKb(n);
    for (int i = 0; i < runs; ++i) {
        // Rotate which one goes first, so none always runs on a warmer machine.
        for (size_t j = 0; j < n; ++j) {
            const size_t which = (i + j) % n;
            const Sample s = measure(d, commands[which]);
            if (s.ms < 0 || s.resident.totalKb < 0) {
                std::fprintf(stderr, "startup_bench: %s did not show its window\n",
                             commands[which].program.constData());
                return 1;
            }
            ms[which].push_back(s.ms);
            kb[which].push_back(s.resident.totalKb);
            anonKb[which].push_back(s.resident.anonKb);
            fileKb[which].push_back(s.resident.fileKb);
            shmemKb[which].push_back(s.resident.shmemKb);
        }
    }
    std::printf("runs each:            %d (rotating)\n", runs);
    const char* names[] = {"program", "baseline", "baseline, Japanese"};
    for (size_t c = 0; c < n; ++c)
        std::printf(
            "%-20s  start to visible %.1f ms (quartiles %.1f-%.1f), resident after "
            "start %ld kB\n",
            names[c], median(ms[c]), quantile(ms[c], 0.25), quantile(ms[c], 0.75), median(kb[c]));
    for (size_t c = 0; c < n; ++c)
        std::printf("%-20s  resident: private %ld kB, files %ld kB, shared memory %ld kB\n",
                    names[c], median(anonKb[c]), median(fileKb[c]), median(shmemKb[c]));
    // The goals hold against the baseline that shows Japanese in the same fonts: a window
    // without Japanese text never loads them.
    for (size_t c = 1; c < n; ++c)
        std::printf("against %-20s time ratio %.3f%s, memory ratio %.3f%s\n", names[c],
                    median(ms[0]) / median(ms[c]), c == 2 ? " (goal <= 1.00)" : "",
                    double(median(kb[0])) / double(median(kb[c])), c == 2 ? " (goal <= 1.03)" : "");
    // Each round starts all three within a second, so a slow spell of a shared machine
    // weighs on all of them; the ratio within each round cancels much of that spell.
    for (size_t c = 1; c < n; ++c) {
        std::vector<double> within;
        for (int i = 0; i < runs; ++i) within.push_back(ms[0][i] / ms[c][i]);
        std::printf(
            "against %-20s time ratio within a round: median %.3f (quartiles %.3f-%.3f)%s\n",
            names[c], median(within), quantile(within, 0.25), quantile(within, 0.75),
            c == 2 ? " (goal <= 1.00)" : "");
    }
    XCloseDisplay(d);
    return 0;
}

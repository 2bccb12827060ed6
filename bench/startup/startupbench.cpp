// Start-up benchmark: time from starting a program to its main window being viewable on the
// X server, and its resident memory shortly after, for the program and for a baseline Qt
// window, alternating runs; prints the medians and the two ratios.
//   startup_bench PROGRAM PROGRAM_TITLE BASELINE BASELINE_TITLE [RUNS]
// Needs DISPLAY; run-startup.sh starts a private server for it.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double ms = -1;
    long rssKb = -1;
};

unsigned long cardinal(Display* d, Window w, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long value = 0;
    if (XGetWindowProperty(d, w, property, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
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

long residentKb(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

pid_t start(const QByteArray& program) {
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(program.constData()), nullptr};
    if (posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ) != 0) return -1;
    return pid;
}

void stop(pid_t pid, int signal) {
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

Sample measure(Display* d, const QByteArray& program, const QString& title, int endSignal) {
    Sample sample;
    const Clock::time_point t0 = Clock::now();
    const pid_t pid = start(program);
    if (pid < 0) return sample;
    while (Clock::now() - t0 < std::chrono::seconds(20)) {
        if (titledWindowViewable(d, pid, title)) {
            sample.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // Let the first paint and the palette's layout settle before reading the memory.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    sample.rssKb = residentKb(pid);
    stop(pid, endSignal);
    return sample;
}

template <class T>
T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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
    const QByteArray program = argv[1], baseline = argv[3];
    const QString title = QString::fromUtf8(argv[2]), baseTitle = QString::fromUtf8(argv[4]);
    const int runs = argc > 5 ? std::max(1, atoi(argv[5])) : 21;

    // A store and a runtime folder of the benchmark's own, left in the state of a normal
    // second start: a first run that ended through SIGTERM stored everything.
    QTemporaryDir config, runtime;
    setenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()).constData(), 1);
    setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()).constData(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    measure(d, program, title, SIGTERM);
    measure(d, baseline, baseTitle, SIGKILL);

    std::vector<double> ms[2];
    std::vector<long> kb[2];
    for (int i = 0; i < runs; ++i) {
        // Alternate which one goes first, so neither always runs on a warmer machine.
        for (int j = 0; j < 2; ++j) {
            const int which = (i + j) % 2;
            const Sample s = which == 0 ? measure(d, program, title, SIGKILL)
                                        : measure(d, baseline, baseTitle, SIGKILL);
            if (s.ms < 0 || s.rssKb < 0) {
                std::fprintf(stderr, "startup_bench: %s did not show its window\n",
                             which == 0 ? argv[1] : argv[3]);
                return 1;
            }
            ms[which].push_back(s.ms);
            kb[which].push_back(s.rssKb);
        }
    }
    const double t = median(ms[0]), tb = median(ms[1]);
    const long m = median(kb[0]), mb = median(kb[1]);
    std::printf("runs each:            %d (alternating)\n", runs);
    std::printf("start to visible:     program %.1f ms, baseline %.1f ms\n", t, tb);
    std::printf("resident after start: program %ld kB, baseline %ld kB\n", m, mb);
    std::printf("time ratio:           %.3f (goal <= 1.10)\n", t / tb);
    std::printf("memory ratio:         %.3f (goal <= 1.15)\n", double(m) / double(mb));
    XCloseDisplay(d);
    return 0;
}

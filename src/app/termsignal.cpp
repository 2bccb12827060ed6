// SPDX-License-Identifier: MIT
#include "app/termsignal.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace app {

namespace {

int g_fds[2] = {-1, -1};

void onTerm(int) {
    const char byte = 1;
    // Only async-signal-safe calls here; the window thread does the work.
    [[maybe_unused]] ssize_t n = ::write(g_fds[0], &byte, 1);
}

}  // namespace

TermSignal::TermSignal(QObject* parent) : QObject(parent) {
    auto install = [this](int signal, void (*handler)(int), bool keepIgnored) {
        struct sigaction previous = {};
        if (::sigaction(signal, nullptr, &previous) != 0) return false;
        if (keepIgnored && previous.sa_handler == SIG_IGN) return true;
        struct sigaction action = {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (::sigaction(signal, &action, nullptr) != 0) return false;
        m_previous.emplace_back(signal, previous);
        return true;
    };
    install(SIGXFSZ, SIG_IGN, false);

    if (g_fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_fds) != 0) return;
    if (!install(SIGTERM, onTerm, false)) return;
    install(SIGINT, onTerm, true);
    install(SIGHUP, onTerm, true);
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte;
        [[maybe_unused]] ssize_t n = ::read(g_fds[1], &byte, 1);
        emit terminateRequested();
    });
}

TermSignal::~TermSignal() {
    for (auto it = m_previous.rbegin(); it != m_previous.rend(); ++it)
        ::sigaction(it->first, &it->second, nullptr);
}

}  // namespace app

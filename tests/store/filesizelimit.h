// SPDX-License-Identifier: MIT
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace testing {

/**
 * Lowers this process's file-size limit (RLIMIT_FSIZE: even root cannot write past it) for
 * its lifetime. With `ignoreSignal`, SIGXFSZ is ignored meanwhile, so a write past the limit
 * fails instead of killing the process; without it, the code under test must ignore it.
 */
class FileSizeLimit final {
  public:
    FileSizeLimit(rlim_t bytes, bool ignoreSignal) : m_ignoring(ignoreSignal) {
        m_ok = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        if (m_ignoring) m_previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_old;
        small.rlim_cur = bytes;
        m_ok = m_ok && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        if (m_ignoring) std::signal(SIGXFSZ, m_previous);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    /** Whether the limit is in force. */
    bool isSet() const { return m_ok; }

  private:
    rlimit m_old{};
    bool m_ignoring;
    bool m_ok = false;
    void (*m_previous)(int) = SIG_DFL;
};

}  // namespace testing

// SPDX-License-Identifier: MIT
#pragma once

#include <unistd.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryFile>
#include <cstdio>

namespace fixture {

/** What the program writes on standard error while it lives, read from a file. */
class StandardErrorCapture final {
  public:
    StandardErrorCapture() {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        if (m_file.open()) ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StandardErrorCapture() {
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;
    /** The lines of the program's own ("picoran: ..."), Qt's warnings left out. */
    QStringList said() {
        std::fflush(stderr);
        QFile file(m_file.fileName());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromLocal8Bit(file.readAll())
            .split(QLatin1Char('\n'))
            .filter(QRegularExpression(QStringLiteral("^picoran: ")));
    }

  private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

}  // namespace fixture

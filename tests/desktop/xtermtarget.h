// SPDX-License-Identifier: MIT
#pragma once

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "desktop/paste/pasteplan.h"

/**
 * xterm as a real target that accepts no drops: its shell reports the terminal's window and
 * records, unechoed and unbuffered, whatever the terminal sends it.
 */
class XtermTarget final {
  public:
    XtermTarget() {
        m_process.start(
            QStringLiteral("xterm"),
            {QStringLiteral("-u8"), QStringLiteral("-fa"), QStringLiteral("IPAGothic"),
             QStringLiteral("-fs"), QStringLiteral("12"), QStringLiteral("-geometry"),
             QStringLiteral("50x6+100+300"), QStringLiteral("-e"), QStringLiteral("sh"),
             QStringLiteral("-c"),
             QStringLiteral("stty raw -echo; echo \"$WINDOWID\" > \"$1\"; exec cat > \"$2\""),
             QStringLiteral("sh"), path("windowid"), path("received")});
    }
    ~XtermTarget() {
        m_process.kill();
        m_process.waitForFinished();
    }
    /** The terminal's window once its shell has reported it; 0 if it never does in time. */
    desktop::WindowId window(int timeoutMs) {
        if (!m_process.waitForStarted(timeoutMs)) return 0;
        (void)QTest::qWaitFor([this] { return text("windowid").endsWith(QLatin1Char('\n')); },
                              timeoutMs);
        return text("windowid").trimmed().toULong();
    }
    /** Everything the terminal has sent its shell so far. */
    QString received() const { return text("received"); }

  private:
    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    QString text(const char* name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    QProcess m_process;
};

// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTest>

#include "desktop/paste/pasteplan.h"

/**
 * The paste target program of the X11 tests, run as a separate process: it prints
 * "ready <id>" once its text field is shown, then "got:<text>" for every text arriving.
 */
class PasteTargetProcess final {
  public:
    explicit PasteTargetProcess(const QString& program, const QStringList& arguments = {}) {
        m_process.start(program, arguments);
    }
    ~PasteTargetProcess() {
        m_process.kill();
        m_process.waitForFinished();
    }
    /** The program's window, once it has said it is shown; 0 if it never does in time. */
    desktop::WindowId window(int timeoutMs) {
        (void)QTest::qWaitFor(
            [this] {
                poll();
                return m_window != 0;
            },
            timeoutMs);
        return m_window;
    }
    /** The texts received so far. */
    QStringList received() {
        poll();
        return m_received;
    }

  private:
    void poll() {
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).chopped(1);
            if (line.startsWith(QLatin1String("ready "))) m_window = line.mid(6).toULongLong();
            if (line.startsWith(QLatin1String("got:"))) m_received << line.mid(4);
        }
    }

    QProcess m_process;
    desktop::WindowId m_window = 0;
    QStringList m_received;
};

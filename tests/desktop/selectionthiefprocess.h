// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTest>

/**
 * The selection thief of the X11 tests, run as a separate process: another program that takes
 * PRIMARY and/or CLIPBOARD (arguments as the program's own), answering with its own text.
 */
class SelectionThiefProcess final {
  public:
    SelectionThiefProcess() = default;
    ~SelectionThiefProcess() { stop(); }
    /** Starts it and waits until it owns what it was told to take; false if it never does. */
    bool take(const QStringList& arguments, int timeoutMs) {
        stop();
        m_process.start(QStringLiteral(SELECTION_THIEF), arguments);
        return QTest::qWaitFor(
            [this] {
                m_process.waitForReadyRead(10);
                return m_process.canReadLine() && m_process.readLine().trimmed() == "owned";
            },
            timeoutMs);
    }
    void stop() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.closeWriteChannel();  // it ends when its input closes
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished();
    }

  private:
    QProcess m_process;
};

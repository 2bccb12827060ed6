// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <optional>

/**
 * The fake portal (fakeportal.cpp) as a separate process on the test's private session bus,
 * and what it was asked.
 */
class FakePortal final {
  public:
    explicit FakePortal(const QStringList& arguments = {}) {
        m_process.start(QStringLiteral(FAKE_PORTAL), arguments);
    }
    ~FakePortal() {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool isReady(int timeoutMs = 5000) {
        return QTest::qWaitFor([this] { return lines().contains(QStringLiteral("ready")); },
                               timeoutMs);
    }
    /** Every line so far, the times left out; "overlap" lines stay in, so comparing the
        calls also checks that each key event waited for the answer to the one before. */
    QStringList calls() {
        QStringList all;
        for (const QString& line : lines()) {
            if (line == QLatin1String("ready") || line.startsWith(QLatin1String("started")))
                continue;
            all << QString(line).remove(kTime);
        }
        return all;
    }
    /** When the first line beginning so was printed, on the monotonic clock. */
    std::optional<qint64> timeOf(const QString& start) {
        for (const QString& line : lines()) {
            const auto match = kTime.match(line);
            if (line.startsWith(start) && match.hasMatch()) return match.captured(1).toLongLong();
        }
        return std::nullopt;
    }
    /** Tells the fake to do something ("activate pick"). */
    void tell(const QString& line) { m_process.write((line + QLatin1Char('\n')).toUtf8()); }

  private:
    inline static const QRegularExpression kTime{QStringLiteral(" at=(\\d+)$")};
    QStringList lines() {
        while (m_process.canReadLine())
            m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
        return m_lines;
    }

    QProcess m_process;
    QStringList m_lines;
};

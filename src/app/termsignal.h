// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <csignal>
#include <vector>

class QSocketNotifier;

namespace app {

/**
 * Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the window thread (a self-pipe: the
 * handler only writes one byte), so the program can store its settings before it ends.
 * SIGINT and SIGHUP are left alone when the program was started with them ignored (nohup).
 * SIGXFSZ is ignored, so a write past a file-size limit fails as an error instead of
 * killing the process.
 */
class TermSignal final : public QObject {
    Q_OBJECT
  public:
    explicit TermSignal(QObject* parent = nullptr);
    /** Puts back what each signal did before. */
    ~TermSignal() override;

    /** Whether the handler is installed. */
    bool isActive() const { return m_notifier != nullptr; }

  signals:
    void terminateRequested();

  private:
    QSocketNotifier* m_notifier = nullptr;
    std::vector<std::pair<int, struct sigaction>> m_previous;
};

}  // namespace app

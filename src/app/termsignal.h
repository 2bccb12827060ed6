#pragma once

#include <QObject>

class QSocketNotifier;

namespace app {

/**
 * Turns SIGTERM into a Qt signal on the window thread (a self-pipe: the handler only writes
 * one byte), so the program can store its settings before it ends.
 */
class TermSignal final : public QObject {
    Q_OBJECT
  public:
    explicit TermSignal(QObject* parent = nullptr);
    ~TermSignal() override;

    /** Whether the handler is installed. */
    bool isActive() const { return m_notifier != nullptr; }

  signals:
    void terminateRequested();

  private:
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace app

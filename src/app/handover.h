// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "app/handovermessage.h"

class QSocketNotifier;

namespace app {

/**
 * The running copy's end of the hand-over: a local socket in the user's runtime folder,
 * usable by the user only, where a start with a command passes it on. Each connection
 * carries one message; a message that is not one of the words, too long or not finished in
 * time is dropped, and nothing waits for a slow or silent sender. A message taken is answered,
 * and carried out only once the sender confirms it is still waiting: a start that gave up
 * while this copy was stopped or busy is told it failed, and nothing happens later. Plain
 * sockets with notifiers: Qt's network module would cost start-up time for one small socket.
 */
class HandOverServer final : public QObject {
    Q_OBJECT
  public:
    /**
     * How long a connection may take to send its message and its confirmation: a third of a
     * start's wait, so a start dropped by a busy copy still has time to try again.
     */
    static constexpr int kMessageLimitMs = kHandOverWaitMs / 3;
    /** Connections read at once; more are closed at once. */
    static constexpr int kMaxConnections = 16;

    explicit HandOverServer(QObject* parent = nullptr);
    ~HandOverServer() override;

    /**
     * Listens at path, replacing a socket left there by a copy that is gone: only the copy
     * holding the single-instance lock may call it. False when it cannot listen.
     */
    bool listen(const QString& path);
    /** Connections being read now. */
    int openConnections() const { return m_open; }

    /** The socket next to the single-instance lock. */
    static QString defaultPath();

  signals:
    /** A start with a command handed it over, with the startup token it had or empty. */
    void commandReceived(app::Command command, const QByteArray& startupToken);

  private:
    void accept();

    int m_fd = -1;
    QString m_path;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_open = 0;
};

/** How a hand-over ended. */
enum class HandOver {
    /** The running copy took the command. */
    Delivered,
    /** No copy runs: this one starts and carries the command out itself. */
    NoneRunning,
    /** A copy runs but did not take the command in time; it never carries it out. */
    NoAnswer,
};

/**
 * Passes the command to the copy that holds the lock at lockPath, through the socket at
 * socketPath; waits at most waitMs for a copy that is still starting to listen or answer.
 * startupToken, the user's startup id or activation token, goes with it when it is one
 * (isStartupToken()). Needs no application object, so it runs before the display is opened.
 */
HandOver handOverToRunningCopy(Command command, const QString& socketPath, const QString& lockPath,
                               int waitMs = kHandOverWaitMs, QByteArrayView startupToken = {});

/** The process that holds the lock at lockPath while it is there; 0 when none. */
qint64 runningCopyPid(const QString& lockPath);

/**
 * The token this process was started with to hand on with a command: the Wayland activation
 * token, else the X11 startup id; empty when there is neither.
 */
QByteArray startupTokenFromEnvironment();

}  // namespace app

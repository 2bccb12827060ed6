// SPDX-License-Identifier: MIT
#include "app/handover.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

namespace app {

namespace {

Q_LOGGING_CATEGORY(lcHandOver, "picoran.handover", QtInfoMsg)

// The copy's answer that it can carry the command out now, and the start's confirmation that
// it is still waiting for it.
constexpr char kAnswer[] = "ok\n";
constexpr qsizetype kAnswerBytes = sizeof(kAnswer) - 1;
constexpr char kConfirm[] = "go\n";
constexpr qsizetype kConfirmBytes = sizeof(kConfirm) - 1;

using Clock = std::chrono::steady_clock;
// Between tries at a copy that is still starting or busy: short against the whole wait,
// long enough not to spin.
constexpr auto kRetryPause = std::chrono::milliseconds(20);

class Fd final {
  public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    void reset() {
        if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
    }

  private:
    int m_fd;
};

std::optional<sockaddr_un> socketAddress(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (bytes.isEmpty() || bytes.size() >= qsizetype(sizeof(address.sun_path))) return std::nullopt;
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    return address;
}

bool peerIsUs(int fd) {
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return false;
    return peer.uid == ::getuid();
}

// One connection's message, read as it comes, dropped when it is wrong or late.
class Connection final : public QObject {
  public:
    Connection(int fd, HandOverServer& server, int& open)
        : QObject(&server),
          m_fd(fd),
          m_server(server),
          m_open(open),
          m_notifier(fd, QSocketNotifier::Read) {
        ++m_open;
        connect(&m_notifier, &QSocketNotifier::activated, this, &Connection::read);
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, &Connection::expire);
        m_deadline.start(HandOverServer::kMessageLimitMs);
    }
    ~Connection() override { --m_open; }

  private:
    void read() {
        // More than a message's worth is rejected by the reader, so no more is read.
        char buffer[HandOverReader::kMaxBytes];
        const ssize_t n = ::recv(m_fd.get(), buffer, sizeof(buffer), 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (n <= 0) {
            finish();  // closed before the message was complete, or the sender gave up
            return;
        }
        take(QByteArrayView(buffer, n));
    }
    void take(QByteArrayView bytes) {
        if (m_answered) {
            confirm(bytes);
            return;
        }
        switch (m_reader.feed(bytes)) {
            case HandOverReader::State::Reading:
                return;
            case HandOverReader::State::Rejected:
                qCDebug(lcHandOver) << "dropped a message that is not a command";
                finish();
                return;
            case HandOverReader::State::Accepted:
                // A sender that has gone already gave up: nothing to carry out.
                if (::send(m_fd.get(), kAnswer, size_t(kAnswerBytes),
                           MSG_NOSIGNAL | MSG_DONTWAIT) != kAnswerBytes) {
                    finish();
                    return;
                }
                m_answered = true;
                // The message ends at its newline; what came after it is the confirmation.
                confirm(bytes.sliced(bytes.indexOf('\n') + 1));
                return;
        }
    }
    void confirm(QByteArrayView bytes) {
        m_confirmation.append(bytes.first(std::min(bytes.size(), kConfirmBytes + 1)));
        if (!QByteArrayView(kConfirm).startsWith(m_confirmation)) {
            finish();
            return;
        }
        if (m_confirmation.size() < kConfirmBytes) return;
        // Carried out from the event loop, after this connection is finished with.
        qCDebug(lcHandOver) << "took" << handOverMessage(m_reader.command(), {}).trimmed();
        QTimer::singleShot(
            0, &m_server,
            [server = &m_server, c = m_reader.command(), token = m_reader.startupToken()] {
                emit server->commandReceived(c, token);
            });
        finish();
    }
    void expire() {
        qCDebug(lcHandOver) << "a connection ran out of time" << (m_answered ? "unconfirmed" : "");
        // A confirmation already sent counts, even when this copy reads it late: the start
        // said the command was taken.
        if (m_answered) {
            char buffer[kConfirmBytes];
            const ssize_t n = ::recv(m_fd.get(), buffer, sizeof(buffer), MSG_DONTWAIT);
            if (n > 0) {
                confirm(QByteArrayView(buffer, n));
                if (!m_fd.valid()) return;
            }
        }
        finish();
    }
    void finish() {
        m_notifier.setEnabled(false);
        m_deadline.stop();
        m_fd.reset();
        deleteLater();
    }

    Fd m_fd;
    HandOverServer& m_server;
    int& m_open;
    QSocketNotifier m_notifier;
    HandOverReader m_reader;
    bool m_answered = false;
    QByteArray m_confirmation;
    QTimer m_deadline;
};

int msLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Closed without an answer: a copy with every connection busy closes new ones at once, so
// that is tried again like a socket not there yet.
enum class Attempt { Delivered, NoServer, NotOurs, NoAnswer };

Attempt sendOnce(const sockaddr_un& address, const QByteArray& message,
                 Clock::time_point deadline) {
    // Without a runtime folder the socket lives in a shared one, where another user could
    // bind it first and take the command with its startup token: talk only to our own.
    struct stat file = {};
    if (::lstat(address.sun_path, &file) != 0) return Attempt::NoServer;
    if (!S_ISSOCK(file.st_mode) || file.st_uid != ::getuid()) return Attempt::NotOurs;
    const Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) return Attempt::NoServer;
    // No socket, a refused one, or a full backlog (a copy that is busy): tried again while
    // the lock shows a copy running. The listener is checked too: the file could have been
    // swapped since it was looked at.
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return Attempt::NoServer;
    if (!peerIsUs(fd.get())) return Attempt::NotOurs;
    if (::send(fd.get(), message.constData(), size_t(message.size()), MSG_NOSIGNAL) !=
        ssize_t(message.size()))
        return Attempt::NoServer;  // closed at once by a busy copy
    QByteArray answer;
    while (answer.size() < kAnswerBytes) {
        pollfd ready{fd.get(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, msLeft(deadline));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return Attempt::NoAnswer;
        char buffer[8];
        const ssize_t n = ::recv(fd.get(), buffer, sizeof(buffer), 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // Closed, or reset with our message unread, before any answer.
        if (n <= 0 && answer.isEmpty() && (n == 0 || errno == ECONNRESET)) return Attempt::NoServer;
        if (n <= 0) return Attempt::NoAnswer;
        answer.append(buffer, n);
    }
    if (!answer.startsWith(kAnswer)) return Attempt::NoAnswer;
    // Past our wait the user has been told it failed: the command must not run after all.
    if (msLeft(deadline) == 0) return Attempt::NoAnswer;
    if (::send(fd.get(), kConfirm, size_t(kConfirmBytes), MSG_NOSIGNAL) != kConfirmBytes)
        return Attempt::NoAnswer;
    return Attempt::Delivered;
}

}  // namespace

HandOverServer::HandOverServer(QObject* parent) : QObject(parent) {}

HandOverServer::~HandOverServer() {
    // Connections first: they count themselves out of m_open.
    qDeleteAll(findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly));
    m_notifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        QFile::remove(m_path);
    }
}

QString HandOverServer::defaultPath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir + QStringLiteral("/BKHpicoran.handover");
}

bool HandOverServer::listen(const QString& path) {
    if (m_fd >= 0) return false;
    const auto address = socketAddress(path);
    if (!address) return false;
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) return false;
    // Only the lock's holder comes here, so a socket already there was left by a copy that
    // ended without removing it.
    ::unlink(address->sun_path);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0)
        return false;
    // No permission for anyone else: the folder may be a shared temporary one. (The peer's
    // user is checked too, for the moment before this.)
    if (::chmod(address->sun_path, S_IRUSR | S_IWUSR) != 0 ||
        ::listen(fd.get(), kMaxConnections) != 0) {
        ::unlink(address->sun_path);
        return false;
    }
    m_fd = fd.release();
    m_path = path;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &HandOverServer::accept);
    return true;
}

void HandOverServer::accept() {
    for (;;) {
        Fd fd(::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (fd.get() < 0) return;
        if (!peerIsUs(fd.get())) {
            qCWarning(lcHandOver) << "refused a connection from another user";
            continue;  // closed at once
        }
        if (m_open >= kMaxConnections) continue;
        new Connection(fd.release(), *this, m_open);
    }
}

qint64 runningCopyPid(const QString& lockPath) {
    QLockFile lock(lockPath);
    qint64 pid = 0;
    QString host, application;
    if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0) return 0;
    // A process that is still there.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM ? pid : 0;
}

HandOver handOverToRunningCopy(Command command, const QString& socketPath, const QString& lockPath,
                               int waitMs, QByteArrayView startupToken) {
    const QByteArray message = handOverMessage(command, startupToken);
    const auto address = socketAddress(socketPath);
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    bool warned = false;
    for (;;) {
        switch (address ? sendOnce(*address, message, deadline) : Attempt::NoServer) {
            case Attempt::Delivered:
                return HandOver::Delivered;
            case Attempt::NoAnswer:
                return HandOver::NoAnswer;
            case Attempt::NotOurs:
                if (!std::exchange(warned, true))
                    qCWarning(lcHandOver)
                        << socketPath << "is not this user's: the command is not sent there";
                break;
            case Attempt::NoServer:
                break;
        }
        // No socket to talk to: either no copy runs, or it has not started listening yet, or
        // it is busy.
        if (runningCopyPid(lockPath) == 0) return HandOver::NoneRunning;
        if (msLeft(deadline) == 0) return HandOver::NoAnswer;
        std::this_thread::sleep_for(kRetryPause);
    }
}

QByteArray startupTokenFromEnvironment() {
    // A launcher on Wayland may set both; the running copy there wants the activation token.
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        QByteArray token = qgetenv(name);
        if (!token.isEmpty()) return token;
    }
    return {};
}

}  // namespace app

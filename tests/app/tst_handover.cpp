// SPDX-License-Identifier: MIT
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLockFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "app/commandline.h"
#include "app/handover.h"
#include "app/handovermessage.h"

using app::Command;
using app::HandOver;
using app::HandOverReader;
using State = HandOverReader::State;

Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(State)

namespace {

// A raw connection to the socket, for senders the program itself never is.
class RawClient final {
  public:
    explicit RawClient(const QString& path) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = QFile::encodeName(path);
        std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
        m_connected =
            ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~RawClient() { ::close(m_fd); }
    bool connected() const { return m_connected; }
    void send(const QByteArray& bytes) const {
        QCOMPARE(::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL),
                 ssize_t(bytes.size()));
    }
    // Whether the other end has closed: a read returns 0 (or fails) without waiting.
    bool closedByServer() const {
        char byte;
        const ssize_t n = ::recv(m_fd, &byte, 1, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN);
    }

  private:
    int m_fd = -1;
    bool m_connected = false;
};

}  // namespace

class TestHandOver final : public QObject {
    Q_OBJECT
  private slots:
    void theReaderTakesOnlyTheWords_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<State>("state");
        QTest::addColumn<Command>("command");
        QTest::addColumn<QByteArray>("token");
        using L = QList<QByteArray>;
        QTest::newRow("pick") << L{"pick\n"} << State::Accepted << Command::Pick << QByteArray();
        QTest::newRow("palette") << L{"palette\n"} << State::Accepted << Command::Palette
                                 << QByteArray();
        QTest::newRow("in pieces")
            << L{"pa", "let", "te", "\n"} << State::Accepted << Command::Palette << QByteArray();
        QTest::newRow("not finished")
            << L{"pick"} << State::Reading << Command::None << QByteArray();
        QTest::newRow("nothing yet") << L{""} << State::Reading << Command::None << QByteArray();
        QTest::newRow("another word")
            << L{"quit\n"} << State::Rejected << Command::None << QByteArray();
        QTest::newRow("case counts")
            << L{"PICK\n"} << State::Rejected << Command::None << QByteArray();
        QTest::newRow("a space") << L{"pick \n"} << State::Rejected << Command::None
                                 << QByteArray();
        QTest::newRow("carriage return")
            << L{"pick\r\n"} << State::Rejected << Command::None << QByteArray();
        QTest::newRow("a null byte")
            << L{QByteArray("pi\0ck\n", 6)} << State::Rejected << Command::None << QByteArray();
        QTest::newRow("empty line") << L{"\n"} << State::Rejected << Command::None << QByteArray();
        QTest::newRow("ends at the newline")
            << L{"palette\npick\n"} << State::Accepted << Command::Palette << QByteArray();
        QTest::newRow("too long") << L{QByteArray(HandOverReader::kMaxBytes, 'a')}
                                  << State::Rejected << Command::None << QByteArray();
        QTest::newRow("too long in pieces") << L{QByteArray(HandOverReader::kMaxBytes / 2, 'a'),
                                                 QByteArray(HandOverReader::kMaxBytes / 2, 'a')}
                                            << State::Rejected << Command::None << QByteArray();
        QTest::newRow("decided stays decided")
            << L{"x\n", "pick\n"} << State::Rejected << Command::None << QByteArray();
        QTest::newRow("nothing after the word")
            << L{"pick\n", "more"} << State::Accepted << Command::Pick << QByteArray();
        // The start's startup token: printable, no space, bounded.
        const QByteArray token = "launcher-42-host-picoran-0_TIME1234";
        QTest::newRow("pick with a token")
            << L{"pick " + token + "\n"} << State::Accepted << Command::Pick << token;
        QTest::newRow("palette with a token, in pieces")
            << L{"palette la", "uncher", "-42-host-picoran-0_TIME1234\n"} << State::Accepted
            << Command::Palette << token;
        QTest::newRow("the longest token")
            << L{"pick " + QByteArray(app::kMaxStartupTokenBytes, '~') + "\n"} << State::Accepted
            << Command::Pick << QByteArray(app::kMaxStartupTokenBytes, '~');
        QTest::newRow("a token too long")
            << L{"pick " + QByteArray(app::kMaxStartupTokenBytes + 1, 'a') + "\n"}
            << State::Rejected << Command::None << QByteArray();
        QTest::newRow("two spaces")
            << L{"pick  abc\n"} << State::Rejected << Command::None << QByteArray();
        QTest::newRow("a space in the token")
            << L{"pick abc def\n"} << State::Rejected << Command::None << QByteArray();
        QTest::newRow("a control character in the token")
            << L{"pick abc\tdef\n"} << State::Rejected << Command::None << QByteArray();
        QTest::newRow("a byte past ASCII in the token")
            << L{"pick abc\xe9\n"} << State::Rejected << Command::None << QByteArray();
        QTest::newRow("a token after another word")
            << L{"quit " + token + "\n"} << State::Rejected << Command::None << QByteArray();
    }
    void theReaderTakesOnlyTheWords() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(State, state);
        QFETCH(Command, command);
        QFETCH(QByteArray, token);
        HandOverReader reader;
        for (const QByteArray& piece : pieces) reader.feed(piece);
        QCOMPARE(reader.state(), state);
        QCOMPARE(reader.command(), command);
        QCOMPARE(reader.startupToken(), token);
    }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_socket = m_dir->filePath("handover");
        m_lockPath = m_dir->filePath("lock");
        m_lock = std::make_unique<QLockFile>(m_lockPath);
        QVERIFY(m_lock->tryLock(0));
        m_server = std::make_unique<app::HandOverServer>();
        QVERIFY(m_server->listen(m_socket));
        m_spy = std::make_unique<QSignalSpy>(m_server.get(), &app::HandOverServer::commandReceived);
    }
    void cleanup() {
        m_spy.reset();
        m_server.reset();
        m_lock.reset();
        m_dir.reset();
    }

    void aCommandIsHandedOver_data() {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QByteArray>("received");
        const QByteArray id = "launcher-42-host-picoran-0_TIME1234";
        QTest::newRow("pick") << Command::Pick << QByteArray() << QByteArray();
        QTest::newRow("palette") << Command::Palette << QByteArray() << QByteArray();
        QTest::newRow("pick with a startup id") << Command::Pick << id << id;
        // A token the reader would refuse is left behind; the command still goes.
        QTest::newRow("a token with a space is left out")
            << Command::Pick << QByteArray("a b") << QByteArray();
        QTest::newRow("an over-long token is left out")
            << Command::Pick << QByteArray(app::kMaxStartupTokenBytes + 1, 'a') << QByteArray();
    }
    void aCommandIsHandedOver() {
        QFETCH(Command, command);
        QFETCH(QByteArray, token);
        QFETCH(QByteArray, received);
        QCOMPARE(handOver(command, token), HandOver::Delivered);
        QTRY_COMPARE(m_spy->size(), 1);
        QCOMPARE(m_spy->at(0).at(0).value<Command>(), command);
        QCOMPARE(m_spy->at(0).at(1).toByteArray(), received);
    }

    void theSocketIsTheUsersOnly() {
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(m_socket).constData(), &info), 0);
        QVERIFY(S_ISSOCK(info.st_mode));
        QCOMPARE(info.st_mode & 0077, 0u);
    }

    void badSendersAreDroppedAndTheCopyKeepsAnswering_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage") << QByteArray("\x01\xff\xfe garbage\n");
        QTest::newRow("another word") << QByteArray("shutdown\n");
        QTest::newRow("over-long") << QByteArray(100000, 'p');
        QTest::newRow("never finished") << QByteArray("pic");
        QTest::newRow("never sends") << QByteArray();
        // Taken and answered, but the sender never says it still waits: it gave up.
        QTest::newRow("never confirms") << QByteArray("pick\n");
        QTest::newRow("confirms wrongly") << QByteArray("pick\nno\n");
    }
    void badSendersAreDroppedAndTheCopyKeepsAnswering() {
        QFETCH(QByteArray, bytes);
        RawClient bad(m_socket);
        QVERIFY(bad.connected());
        if (!bytes.isEmpty()) bad.send(bytes.left(64 * 1024));
        // The silent and the unfinished ones are still open while a real start hands over.
        QCOMPARE(handOver(Command::Pick), HandOver::Delivered);
        QTRY_COMPARE(m_spy->size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(bad.closedByServer(), app::HandOverServer::kMessageLimitMs * 5);
        QTRY_COMPARE(m_server->openConnections(), 0);
        QCOMPARE(m_spy->size(), 1);
    }

    // The copy stopped (SIGSTOP, a debugger) is a copy whose event loop does not run while the
    // kernel still queues the start's connection and message.
    void aCopyStoppedPastTheWaitNeverCarriesItOutLater_data() {
        QTest::addColumn<int>("stoppedMs");
        QTest::addColumn<HandOver>("said");
        QTest::addColumn<int>("carriedOut");
        QTest::newRow("stopped for a moment") << 100 << HandOver::Delivered << 1;
        QTest::newRow("stopped past the wait") << 900 << HandOver::NoAnswer << 0;
    }
    void aCopyStoppedPastTheWaitNeverCarriesItOutLater() {
        QFETCH(int, stoppedMs);
        QFETCH(HandOver, said);
        QFETCH(int, carriedOut);
        constexpr int kWaitMs = 500;
        auto start = std::async(std::launch::async, [this] {
            return app::handOverToRunningCopy(Command::Pick, m_socket, m_lockPath, kWaitMs);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(stoppedMs));
        // Running again: the copy reads what waited for it.
        while (start.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCOMPARE(start.get(), said);
        QTest::qWait(app::HandOverServer::kMessageLimitMs * 2);
        QCOMPARE(m_spy->size(), carriedOut);
        QCOMPARE(m_server->openConnections(), 0);
    }

    void theMessageSaysWhatToDo_data() {
        QTest::addColumn<Command>("command");
        QTest::addColumn<qint64>("pid");
        QTest::addColumn<QStringList>("says");
        QTest::newRow("pick, copy known")
            << Command::Pick << qint64(4242)
            << QStringList{"--pick は取り消しました", "kill -CONT 4242", "kill 4242",
                           "もう一度 picoran --pick"};
        QTest::newRow("palette, copy gone meanwhile")
            << Command::Palette << qint64(0)
            << QStringList{"--palette は取り消しました", "もう一度 picoran --palette"};
    }
    void theMessageSaysWhatToDo() {
        QFETCH(Command, command);
        QFETCH(qint64, pid);
        QFETCH(QStringList, says);
        const QString text = app::noAnswerText(command, pid);
        for (const QString& part : says) QVERIFY2(text.contains(part), qPrintable(text));
        QVERIFY(!text.contains(QLatin1String("kill")) || pid > 0);
    }

    void tenCommandsAtOnce() {
        std::vector<std::future<HandOver>> starts;
        for (int i = 0; i < 10; ++i)
            starts.push_back(std::async(std::launch::async, [this, i] {
                return app::handOverToRunningCopy(i % 2 ? Command::Pick : Command::Palette,
                                                  m_socket, m_lockPath);
            }));
        for (auto& start : starts) {
            while (start.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QCOMPARE(start.get(), HandOver::Delivered);
        }
        QTRY_COMPARE(m_spy->size(), 10);
        int picks = 0;
        for (const auto& call : *m_spy) picks += call.at(0).value<Command>() == Command::Pick;
        QCOMPARE(picks, 5);
    }

    void everyConnectionBusyStillHandsOverOnceOneIsFree() {
        std::vector<std::unique_ptr<RawClient>> silent;
        for (int i = 0; i < app::HandOverServer::kMaxConnections + 4; ++i) {
            silent.push_back(std::make_unique<RawClient>(m_socket));
            QCoreApplication::processEvents();  // the copy accepts as they come
        }
        QTRY_COMPARE(m_server->openConnections(), app::HandOverServer::kMaxConnections);
        // Waits past the silent ones' limit, as a start does for a busy copy.
        QCOMPARE(handOver(Command::Pick), HandOver::Delivered);
        QTRY_COMPARE(m_spy->size(), 1);
    }

    void noCopyRunning() {
        m_server.reset();
        m_lock.reset();
        QCOMPARE(app::handOverToRunningCopy(Command::Pick, m_socket, m_lockPath),
                 HandOver::NoneRunning);
    }

    void aCopyThatNeverListens() {
        // The lock is held by this process, the socket is gone: the start gives up in time.
        m_server.reset();
        QCOMPARE(app::handOverToRunningCopy(Command::Pick, m_socket, m_lockPath, 200),
                 HandOver::NoAnswer);
    }

    void aSocketLeftBehindIsReplaced() {
        m_server.reset();
        // A socket file nobody listens on, as a copy that was killed leaves it.
        {
            RawClient none(m_socket);
            QVERIFY(!none.connected());
        }
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, QFile::encodeName(m_socket).constData());
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(m_socket));
        m_server = std::make_unique<app::HandOverServer>();
        QVERIFY(m_server->listen(m_socket));
        QSignalSpy spy(m_server.get(), &app::HandOverServer::commandReceived);
        QCOMPARE(handOver(Command::Palette), HandOver::Delivered);
        QTRY_COMPARE(spy.size(), 1);
    }

    // Without a runtime folder the socket sits in a shared one: another user's socket there,
    // or another user listening behind ours, never gets the command or its token.
    void anotherUsersSocketIsNeverTalkedTo_data() {
        QTest::addColumn<bool>("foreignListener");
        QTest::newRow("socket file of another user") << false;
        QTest::newRow("another user listens behind our file") << true;
    }
    void anotherUsersSocketIsNeverTalkedTo() {
        QFETCH(bool, foreignListener);
        if (::geteuid() != 0) QSKIP("needs root to act as another user");
        constexpr uid_t kNobody = 65534;
        pid_t impostor = -1;
        if (!foreignListener) {
            QCOMPARE(::chown(QFile::encodeName(m_socket).constData(), kNobody, kNobody), 0);
        } else {
            m_server.reset();
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strcpy(address.sun_path, QFile::encodeName(m_socket).constData());
            impostor = ::fork();
            QVERIFY(impostor >= 0);
            if (impostor == 0) {
                // Bound by root, so the file is ours; listening as nobody, so the peer is not.
                const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
                    ::setuid(kNobody) != 0 || ::listen(fd, 4) != 0)
                    ::_exit(1);
                for (;;) {
                    const int peer = ::accept(fd, nullptr, nullptr);
                    if (peer < 0) continue;
                    (void)::send(peer, "ok\n", 3, MSG_NOSIGNAL);
                    ::close(peer);
                }
            }
            QTRY_VERIFY(QFileInfo::exists(m_socket));
        }
        // Said once, not at every try.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not this user's"));
        const HandOver said =
            app::handOverToRunningCopy(Command::Pick, m_socket, m_lockPath, 300, "token-1");
        if (impostor > 0) {
            ::kill(impostor, SIGKILL);
            ::waitpid(impostor, nullptr, 0);
        }
        QCOMPARE(said, HandOver::NoAnswer);
        QCoreApplication::processEvents();
        QCOMPARE(m_spy->size(), 0);
    }

  private:
    // A start handing over from another thread while this one runs the copy's event loop.
    HandOver handOver(Command command, const QByteArray& token = {}) {
        auto start = std::async(std::launch::async, [this, command, token] {
            return app::handOverToRunningCopy(command, m_socket, m_lockPath, 3000, token);
        });
        while (start.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return start.get();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_socket;
    QString m_lockPath;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<app::HandOverServer> m_server;
    std::unique_ptr<QSignalSpy> m_spy;
};

QTEST_GUILESS_MAIN(TestHandOver)
#include "tst_handover.moc"

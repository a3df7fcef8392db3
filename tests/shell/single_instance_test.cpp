// The single-instance channel: a second process of the app, started with a link, hands it to the
// first one and exits 0; a process of another user is given nothing and heard from never.

#include "core/router/single_instance.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zarvo;

namespace {

QString uniqueSuffix() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

using HandOver = SingleInstanceChannel::HandOver;

// A peer owner that reports a user other than this process's.
std::optional<uid_t> anotherUser(qintptr) { return ::getuid() + 1; }

mode_t modeOf(const QString& path) {
    struct stat info{};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

// Sets an environment variable for the scope of a test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : _name(name), _old(qgetenv(name)), _had(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() { _had ? (void)qputenv(_name, _old) : (void)qunsetenv(_name); }

private:
    const char* _name;
    QByteArray _old;
    bool _had;
};

TEST(SingleInstanceTest, TheSocketLiesInAPrivateFolderAndNamesTheUser) {
    test::TempHome home;
    const QString privateRuntime = home.subdir(QStringLiteral("run"));
    ASSERT_TRUE(QFile::setPermissions(privateRuntime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString sharedRuntime = home.subdir(QStringLiteral("shared"));
    ASSERT_EQ(::chmod(QFile::encodeName(sharedRuntime).constData(), 0777), 0);
    const QString user = QString::number(::getuid());
    const QString ownFolder = QDir::tempPath() + QStringLiteral("/zarvo-") + user;

    const struct {
        const char* runtime;
        QString value;
        QString folder;
    } cases[] = {
        {"private", privateRuntime, privateRuntime},
        {"open to others", sharedRuntime, ownFolder},
        {"unset", QString(), ownFolder},
    };
    for (const auto& c : cases) {
        ScopedEnv runtime("XDG_RUNTIME_DIR", QFile::encodeName(c.value));
        const QString name = SingleInstanceChannel::serverName();
        const QFileInfo socket(name);
        EXPECT_EQ(socket.absolutePath(), c.folder) << c.runtime;
        EXPECT_TRUE(socket.fileName().contains(QStringLiteral("zarvo-") + user)) << name.toStdString();
        EXPECT_EQ(modeOf(socket.absolutePath()) & 077, 0u) << c.runtime;
        EXPECT_NE(SingleInstanceChannel::serverName(QStringLiteral("other")), name);
    }
}

TEST(SingleInstanceTest, ListenerAndCallerOfAnotherUserExchangeNothing) {
    const QString name = SingleInstanceChannel::serverName(uniqueSuffix());
    SingleInstanceChannel channel(name);
    ASSERT_TRUE(channel.listen());
    int heard = 0;
    QObject::connect(&channel, &SingleInstanceChannel::linkReceived, [&] { ++heard; });
    QObject::connect(&channel, &SingleInstanceChannel::activationRequested, [&] { ++heard; });

    // The caller finds a listener of another user: it hands nothing over and says so.
    EXPECT_EQ(SingleInstanceChannel::handOver(name, QStringLiteral("tavrik://import/secret"), 1000, anotherUser),
              HandOver::foreignListener);

    // The listener finds a caller of another user: it closes the connection unread.
    const QString guardedName = SingleInstanceChannel::serverName(uniqueSuffix());
    SingleInstanceChannel guarded(guardedName, nullptr, anotherUser);
    ASSERT_TRUE(guarded.listen());
    QObject::connect(&guarded, &SingleInstanceChannel::linkReceived, [&] { ++heard; });
    QObject::connect(&guarded, &SingleInstanceChannel::activationRequested, [&] { ++heard; });
    QLocalSocket caller;
    caller.connectToServer(guardedName);
    ASSERT_TRUE(caller.waitForConnected(1000));
    caller.write("tavrik://import/y\n");
    caller.flush();
    ASSERT_TRUE(test::waitUntil([&] { return caller.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(heard, 0);
}

TEST(SingleInstanceTest, ASecondProcessHandsItsLinkToTheFirst) {
    const QString suffix = uniqueSuffix();
    SingleInstanceChannel first(SingleInstanceChannel::serverName(suffix));
    ASSERT_TRUE(first.listen());
    QStringList links;
    int activations = 0;
    QObject::connect(&first, &SingleInstanceChannel::linkReceived, [&](const QString& l) { links << l; });
    QObject::connect(&first, &SingleInstanceChannel::activationRequested, [&] { ++activations; });

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZARVO_INSTANCE"), suffix);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    const QString link = QStringLiteral("tavrik://import/https%3A%2F%2Fexample.com%2Fsub%3Fa%3D1#Name");
    second.start(QStringLiteral(ZARVO_BIN_DIR "/zarvo"), {link});
    ASSERT_TRUE(second.waitForStarted(10000));
    ASSERT_TRUE(test::waitUntil([&] { return second.state() == QProcess::NotRunning; }, std::chrono::seconds(20)));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return !links.isEmpty(); }));
    EXPECT_EQ(links, QStringList{link});
    EXPECT_EQ(activations, 1);
}

// A process of another user, where this one may start one (as root): it listens on a local socket
// and, when asked, tells whether a caller wrote anything to it.
TEST(SingleInstanceTest, AListenerRunByAnotherUserGetsNoLink) {
    if (::geteuid() != 0) GTEST_SKIP() << "starting a process of another user needs root";
    test::TempHome home;
    const QString folder = home.subdir(QStringLiteral("open"));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
    const QString name = folder + QStringLiteral("/squatter.socket");
    const QByteArray path = QFile::encodeName(name);
    int ready[2], ask[2], answer[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(ask), 0);
    ASSERT_EQ(::pipe(answer), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(ask[1]);
        char result = 'e';
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::setgid(65534) == 0 && ::setuid(65534) == 0 && listener >= 0 &&
            ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(listener, 4) == 0) {
            (void)!::write(ready[1], "r", 1);
            char asked = 0;
            (void)!::read(ask[0], &asked, 1);
            // The caller is gone by now: whatever it wrote waits in the accepted connection.
            pollfd waiting{listener, POLLIN, 0};
            result = 'n';
            if (::poll(&waiting, 1, 0) > 0) {
                const int connection = ::accept(listener, nullptr, nullptr);
                char byte = 0;
                if (connection >= 0 && ::recv(connection, &byte, 1, MSG_DONTWAIT) == 1) result = 'y';
            }
        } else {
            (void)!::write(ready[1], "e", 1);
        }
        (void)!::write(answer[1], &result, 1);
        ::_exit(0);
    }
    char started = 0;
    ASSERT_EQ(::read(ready[0], &started, 1), 1);
    ASSERT_EQ(started, 'r');

    EXPECT_EQ(SingleInstanceChannel::handOver(name, QStringLiteral("tavrik://import/https://user:password@host/TOKEN"), 2000),
              HandOver::foreignListener);

    char received = 0;
    ASSERT_EQ(::write(ask[1], "?", 1), 1);
    ASSERT_EQ(::read(answer[0], &received, 1), 1);
    EXPECT_EQ(received, 'n') << "the other user's listener read the link";
    ::waitpid(pid, nullptr, 0);
    for (int fd : {ready[0], ready[1], ask[0], ask[1], answer[0], answer[1]}) ::close(fd);
}

TEST(SingleInstanceTest, NobodyListeningMeansNoHandOverAndAStaleSocketIsReplaced) {
    const QString name = SingleInstanceChannel::serverName(uniqueSuffix());
    EXPECT_EQ(SingleInstanceChannel::handOver(name, QStringLiteral("tavrik://x"), 200), HandOver::nobodyListens);
    {
        // A socket file left behind: a server that was never closed cleanly.
        QLocalServer stale;
        stale.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(stale.listen(name));
        SingleInstanceChannel channel(name);
        EXPECT_TRUE(channel.listen()) << "a second listener takes the name over";
    }
    SingleInstanceChannel channel(name);
    ASSERT_TRUE(channel.listen());
    QStringList links;
    QObject::connect(&channel, &SingleInstanceChannel::linkReceived, [&](const QString& l) { links << l; });
    // The hand-over blocks this thread, so it runs from a second socket driven by hand.
    QLocalSocket socket;
    socket.connectToServer(name);
    ASSERT_TRUE(socket.waitForConnected(1000));
    socket.write("tavrik://import/y\n");
    socket.flush();
    ASSERT_TRUE(test::waitUntil([&] { return !links.isEmpty(); }));
    EXPECT_EQ(links, QStringList{QStringLiteral("tavrik://import/y")});
}

}  // namespace

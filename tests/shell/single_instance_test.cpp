// The single-instance channel: a second process of the app, started with a link, hands it to the
// first one and exits 0; a process of another user is given nothing and heard from never.

#include "core/router/single_instance.h"
#include "support/test_env.h"

#include <QDir>
#include <QDirIterator>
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

// Starts the app as a second process with `link` (and `env` on top of this process's environment)
// beside a channel listening under `suffix`: the link reaches the channel and the second process
// ends at once and cleanly.
void expectSecondProcessHandsOver(const QString& suffix, const std::vector<std::pair<QString, QString>>& env = {}) {
    SingleInstanceChannel first(SingleInstanceChannel::serverName(suffix));
    ASSERT_TRUE(first.listen());
    QStringList links;
    int activations = 0;
    QObject::connect(&first, &SingleInstanceChannel::linkReceived, [&](const QString& l) { links << l; });
    QObject::connect(&first, &SingleInstanceChannel::activationRequested, [&] { ++activations; });

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZARVO_INSTANCE"), suffix);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const auto& [name, value] : env) {
        if (value.isNull())
            environment.remove(name);
        else
            environment.insert(name, value);
    }
    second.setProcessEnvironment(environment);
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

TEST(SingleInstanceTest, ASecondProcessHandsItsLinkToTheFirst) { expectSecondProcessHandsOver(uniqueSuffix()); }

// Without a runtime folder the channel lives in "zarvo-<uid>" of the temporary folder.
TEST(SingleInstanceTest, AnExistingFallbackFolderOpenToOthersIsClosed) {
    test::TempHome home;
    ScopedEnv temporary("TMPDIR", QFile::encodeName(home.path()));
    ScopedEnv runtime("XDG_RUNTIME_DIR", QByteArray());
    const QString folder = home.path() + QStringLiteral("/zarvo-") + QString::number(::getuid());
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);

    const QString name = SingleInstanceChannel::serverName(uniqueSuffix());
    EXPECT_EQ(QFileInfo(name).absolutePath(), folder);
    EXPECT_EQ(modeOf(folder) & 07777, 0700u);
}

// Another user (or a link) took "zarvo-<uid>" in the temporary folder first: the channel moves to
// the user's cache folder, and a second start still hands its link over.
TEST(SingleInstanceTest, AFallbackFolderTakenFirstMovesTheChannelToTheUsersCache) {
    test::TempHome home;
    const QString temporaryFolder = home.subdir(QStringLiteral("tmp"));
    const QString cacheFolder = home.subdir(QStringLiteral("cache"));
    const QString user = QString::number(::getuid());
    const QString taken = temporaryFolder + QStringLiteral("/zarvo-") + user;
    const QString elsewhere = home.subdir(QStringLiteral("elsewhere"));
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0700), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(taken).constData()), 0);
    ScopedEnv temporary("TMPDIR", QFile::encodeName(temporaryFolder));
    ScopedEnv cache("XDG_CACHE_HOME", QFile::encodeName(cacheFolder));
    ScopedEnv runtime("XDG_RUNTIME_DIR", QByteArray());

    const QString suffix = uniqueSuffix();
    const QString name = SingleInstanceChannel::serverName(suffix);
    const QString folder = cacheFolder + QStringLiteral("/zarvo-") + user;
    EXPECT_EQ(QFileInfo(name).absolutePath(), folder);
    EXPECT_EQ(modeOf(folder) & 07777, 0700u);
    if (::geteuid() == 0) {
        // A real folder of another user in its place is passed over the same way.
        ASSERT_EQ(::unlink(QFile::encodeName(taken).constData()), 0);
        ASSERT_EQ(::mkdir(QFile::encodeName(taken).constData(), 0700), 0);
        ASSERT_EQ(::chown(QFile::encodeName(taken).constData(), 65534, 65534), 0);
        EXPECT_EQ(SingleInstanceChannel::serverName(suffix), name);
    }
    expectSecondProcessHandsOver(suffix, {{QStringLiteral("TMPDIR"), temporaryFolder},
                                          {QStringLiteral("XDG_CACHE_HOME"), cacheFolder},
                                          {QStringLiteral("XDG_RUNTIME_DIR"), QString()}});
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

// The app starts beside another user's listener on its socket name: the warning that says so is
// written after the log is set up, so it reaches the log file.
TEST(SingleInstanceTest, AListenerOfAnotherUserIsToldInTheAppsLog) {
    if (::geteuid() != 0) GTEST_SKIP() << "starting a process of another user needs root";
    test::TempHome home;
    const QString suffix = uniqueSuffix();
    const QByteArray path = QFile::encodeName(SingleInstanceChannel::serverName(suffix));
    ASSERT_FALSE(path.isEmpty());
    ASSERT_LT(size_t(path.size()), sizeof(sockaddr_un::sun_path));
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Bound where only this user may bind, then listening as another user: a caller sees that user.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool listening = listener >= 0 && ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                               ::setgid(65534) == 0 && ::setuid(65534) == 0 && ::listen(listener, 4) == 0;
        (void)!::write(ready[1], listening ? "r" : "e", 1);
        char asked = 0;
        (void)!::read(done[0], &asked, 1);
        ::_exit(0);
    }
    char started = 0;
    ASSERT_EQ(::read(ready[0], &started, 1), 1);
    ASSERT_EQ(started, 'r');

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZARVO_INSTANCE"), suffix);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.subdir(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.subdir(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.subdir(QStringLiteral("config")));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(ZARVO_BIN_DIR "/zarvo"), {});
    ASSERT_TRUE(app.waitForStarted(10000));
    const QString warning = QStringLiteral("the single-instance socket is held by another user");
    auto logged = [&] {
        QDirIterator files(home.subdir(QStringLiteral("data")), {QStringLiteral("app.log")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile log(files.next());
            if (log.open(QIODevice::ReadOnly) && log.readAll().contains(warning.toUtf8())) return true;
        }
        return false;
    };
    EXPECT_TRUE(test::waitUntil(logged, std::chrono::seconds(30)));
    app.kill();
    app.waitForFinished(10000);
    ASSERT_EQ(::write(done[1], "x", 1), 1);
    ::waitpid(pid, nullptr, 0);
    ::unlink(path.constData());
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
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

// The single-instance channel: a second process of the app, started with a link, hands it to the
// first one and exits 0.

#include "core/router/single_instance.h"
#include "support/test_env.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

QString uniqueSuffix() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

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

TEST(SingleInstanceTest, NobodyListeningMeansNoHandOverAndAStaleSocketIsReplaced) {
    const QString name = SingleInstanceChannel::serverName(uniqueSuffix());
    EXPECT_FALSE(SingleInstanceChannel::handOver(name, QStringLiteral("tavrik://x"), 200));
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

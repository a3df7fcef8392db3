/*
 * Checks what set-up does with its port: it asks who holds it, probes for a core that accepts this
 * process's secret, and only when none answers loads the native library and calls its setup. Each
 * test puts a different holder on a loopback port and looks at three things: the result, whether
 * the interface became initialized, and whether the holder was contacted or set up again. A result
 * has layers: await delivered it, set-up gave a value or a CoreInterfaceError, and the value is
 * the core's own text. The native library lives in the test process, so a core it starts counts as
 * this process's listener.
 */
#include "support/child_listener.h"
#include "support/log_capture.h"
#include "tavrikcore/support/stand_in_core.h"
#include "tavrikcore/core_interface/core_interface_wrapper.h"

#include <QFile>
#include <QLibrary>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zarvo {
namespace {

using test::await;
using test::ChildListener;
using test::StandInCore;

CoreInterfaceDesktop::Options optionsFor(quint16 port, QString libraryPath = test::coreLibraryPath()) {
    CoreInterfaceDesktop::Options options;
    options.port = port;
    options.libraryPath = std::move(libraryPath);
    return options;
}

// Runs each kind of holder through both ways of reading the listener tables, so the two cannot
// drift apart.
TEST(LoopbackListener, TellsWhoHoldsThePort) {
    QTcpServer own;
    ASSERT_TRUE(own.listen(QHostAddress::LocalHost, 0));
    QTcpServer ownOnAnyAddress;
    ASSERT_TRUE(ownOnAnyAddress.listen(QHostAddress::Any, 0));
    ChildListener child;
    // Port 0 means that the child has no listener, and the foreign case would then test nothing.
    ASSERT_NE(child.port(), 0);
    const struct {
        const char* holder;
        quint16 port;
        LoopbackListener expected;
    } cases[] = {
        {"nobody", test::freeLoopbackPort(), LoopbackListener::none},
        {"this process, on 127.0.0.1", own.serverPort(), LoopbackListener::ours},
        {"this process, on every address", ownOnAnyAddress.serverPort(), LoopbackListener::ours},
        {"a child process", child.port(), LoopbackListener::foreign},
    };
    // The kernel's query and the text tables tell the same.
    for (const auto tables : {ListenerTables::kernelQuery, ListenerTables::procFiles}) {
        for (const auto& c : cases) {
            // A free port is the value none; the error side is for a lookup that could not be
            // made.
            const auto found = loopbackListenerIn(c.port, tables);
            ASSERT_TRUE(found.has_value()) << c.holder << ": " << found.error().toStdString();
            EXPECT_EQ(*found, c.expected) << c.holder << (tables == ListenerTables::kernelQuery ? " (kernel)" : " (proc)");
        }
    }
    // The call without a chosen table is the everyday form and must agree with both.
    EXPECT_EQ(loopbackListenerOf(own.serverPort()), LoopbackListener::ours);
}

// The owner check has to come before the probe, because the probe itself would hand over the
// secret.
TEST(CoreInterface, AnotherProcesssListenerNeverGetsTheSecret) {
    ChildListener child;
    ASSERT_NE(child.port(), 0);
    test::TempHome home;
    auto core = getCoreInterface(optionsFor(child.port()));
    const auto result = await(core->setup({home.path(), home.path(), home.path()}, false));
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->has_value());
    EXPECT_EQ(result->error().kind, CoreInterfaceError::Kind::foreignListener);
    // The message names the port, so a user can find the program that holds it.
    EXPECT_TRUE(result->error().message.contains(QString::number(child.port()))) << result->error().message.toStdString();
    EXPECT_FALSE(core->isInitialized());
    // The kernel completes a connection even if the child never accepts it, so one left waiting
    // would betray a connection attempt.
    EXPECT_FALSE(child.connectionWaits()) << "the listener was connected to";
}

// The same check through the hook, for a listener that this process holds but is reported as
// another owner's, and for tables that cannot be read.
TEST(CoreInterface, AListenerOfAnotherOwnerOrOfNoKnownOwnerIsRefused) {
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    // A failed lookup is treated like a foreign owner: when the owner is unknown, set-up refuses
    // rather than connects.
    const std::expected<LoopbackListener, QString> reports[] = {LoopbackListener::foreign,
                                                                std::unexpected(QStringLiteral("no tables"))};
    for (const auto& report : reports) {
        std::vector<quint16> asked;
        auto options = optionsFor(listener.serverPort());
        // The hook replaces the real lookup, which would call this listener ours. It captures
        // locals by reference; they are declared before the interface and so outlive it.
        options.listenerCheck = [&](quint16 port) {
            asked.push_back(port);
            return report;
        };
        test::TempHome home;
        auto core = getCoreInterface(options);
        const auto result = await(core->setup({home.path(), home.path(), home.path()}, false));
        ASSERT_TRUE(result.has_value());
        ASSERT_FALSE(result->has_value());
        EXPECT_EQ(result->error().kind, CoreInterfaceError::Kind::foreignListener);
        EXPECT_TRUE(result->error().message.contains(QString::number(listener.serverPort())));
        // Asked once, and about the configured port only.
        EXPECT_EQ(asked, std::vector<quint16>{listener.serverPort()});
        // A zero wait only picks up a connection that is already queued, so the check costs no
        // time.
        EXPECT_FALSE(listener.waitForNewConnection(0)) << "the listener was connected to";
        EXPECT_FALSE(core->isInitialized());
    }
}

// Uses the default options, which fixes the default port and the library's file name as well as
// the answers of an interface that was never set up.
TEST(CoreInterface, BeforeSetupNoClientIsAssigned) {
    auto core = getCoreInterface();
    EXPECT_EQ(core->port(), 17078);
    EXPECT_TRUE(core->options().libraryPath.endsWith(QStringLiteral("/libtavrik-core.so")));
    EXPECT_FALSE(core->isInitialized());
    // The missing value is asserted first, because error() may only be read when there is none.
    ASSERT_FALSE(core->isSingleChannel().has_value());
    EXPECT_EQ(core->isSingleChannel().error().kind, CoreInterfaceError::Kind::unassignedClient);
    EXPECT_FALSE(core->fgClient().has_value());
    EXPECT_FALSE(core->bgClient().has_value());
    // With no client there is nothing to stop, which is reported as false and not as an error.
    EXPECT_FALSE(core->stop());
    // This call needs no client: it answers STARTED even before set-up.
    EXPECT_EQ(core->setupBackground().corestate(), tcore::STARTED);
}

// Reads back through setupInfo what the native setup was given, once for each debug value, so a
// flag stuck at one value is caught.
TEST(CoreInterface, LoadsAndSetsUpTheCoreWhenNothingAnswers) {
    for (const bool debug : {true, false}) {
        StandInCore core(debug);
        ASSERT_TRUE(core.ready()) << core.outcome().toStdString();
        const auto info = core.control({{"cmd", "setupInfo"}});
        const auto dirs = core.directories();
        EXPECT_EQ(info["calls"], 1);
        EXPECT_EQ(info["baseDir"], dirs.baseDir.toStdString());
        EXPECT_EQ(info["workingDir"], info["baseDir"]);
        EXPECT_EQ(info["tempDir"], dirs.tempDir.toStdString());
        EXPECT_EQ(info["mode"], 3);
        EXPECT_EQ(info["address"], "127.0.0.1:" + std::to_string(core.port()));
        // The core reports only the shape of the secret, its length and alphabet, which is enough
        // to show that one was generated.
        EXPECT_EQ(info["secretLength"], 100);
        EXPECT_EQ(info["secretAlphanumeric"], true);
        EXPECT_EQ(info["reserved"], 0);
        EXPECT_EQ(info["debug"], debug);

        EXPECT_TRUE(core.coreInterface().isInitialized());
        // One channel serves both roles, so the two accessors must return equal clients.
        EXPECT_EQ(core.coreInterface().isSingleChannel(), true);
        EXPECT_EQ(core.coreInterface().fgClient().value(), core.coreInterface().bgClient().value());
    }
}

TEST(CoreInterface, ACoreThatAlreadyAnswersIsUsedAsItIs) {
    StandInCore running;
    ASSERT_TRUE(running.ready()) << running.outcome().toStdString();
    // Capturing begins after the first core is up, so the log line found below belongs to the
    // second interface.
    test::LogCapture logs;

    // A separate interface object on the same port. Its probe passes only with the secret the
    // running core was given, so the secret has to be shared within the process.
    auto again = getCoreInterface(optionsFor(running.port()));
    const auto result = await(again->setup(running.directories(), false));
    ASSERT_TRUE(result && result->has_value());
    EXPECT_EQ(**result, QString());
    EXPECT_TRUE(logs.contains(QStringLiteral("CoreInterfaceDesktop"), QStringLiteral("core is already started!")));
    EXPECT_EQ(running.control({{"cmd", "setupInfo"}})["calls"], 1);  // setup not called again
    EXPECT_TRUE(again->isInitialized());

    // The new client reaches the same core.
    const auto parsed = await(again->fgClient().value()->getLANIP({}));
    ASSERT_TRUE(parsed.has_value());
    // NOT_FOUND is accepted because the machine may have no LAN address. Either answer proves that
    // the call got past the secret check.
    EXPECT_TRUE(parsed->has_value() || parsed->error().is(grpc::StatusCode::NOT_FOUND));
}

// A copy of the library at its own path is a fresh load in this process.
TEST(CoreInterface, ASecondNativeSetupReusesTheLibraryAndTheSecret) {
    test::TempHome home;
    const QString copy = home.file(QStringLiteral("libtavrik-core.so"));
    ASSERT_TRUE(QFile::copy(test::coreLibraryPath(), copy));
    using Control = char* (*)(const char*, const char*);
    // The loader keeps one image per library file, so this handle and the interface's own load
    // share the same state, and control() sees what setup did.
    QLibrary library(copy);
    auto control = reinterpret_cast<Control>(library.resolve("tavrik_core_test_control"));
    ASSERT_NE(control, nullptr);
    const quint16 port = test::freeLoopbackPort();
    const std::string address = "127.0.0.1:" + std::to_string(port);
    auto command = [&](const nlohmann::json& c) { return nlohmann::json::parse(control(address.c_str(), c.dump().c_str())); };

    test::LogCapture logs;
    const CoreDirectories dirs{home.subdir(QStringLiteral("support")), home.subdir(QStringLiteral("support")),
                               home.subdir(QStringLiteral("tmp"))};
    auto core = getCoreInterface(optionsFor(port, copy));
    auto first = await(core->setup(dirs, false));
    ASSERT_TRUE(first && first->has_value() && (*first)->isEmpty());
    // The log line carries the copy's path, so loads of the library by other tests cannot be
    // counted here.
    const auto loadLine = QStringLiteral("tavrik-core native libs path: \"%1\"").arg(copy);
    EXPECT_EQ(logs.count(QStringLiteral("TavrikCoreFFI"), loadLine), 1);

    // The next probe fails as if the core were not serving: the native set-up runs once more.
    command({{"cmd", "force"}, {"method", "SayHello"}, {"code", 14}, {"message", "not yet"}});
    // Debug is true this time, so the flag read below can only come from the second native call.
    auto second = await(core->setup(dirs, true));
    ASSERT_TRUE(second && second->has_value() && (*second)->isEmpty());
    const auto info = command({{"cmd", "setupInfo"}});
    EXPECT_EQ(info["calls"], 2);
    // Clients made after the first set-up carry the first secret; a fresh one could leave them
    // refused.
    EXPECT_EQ(info["secretChanged"], false);
    EXPECT_EQ(info["debug"], true);
    EXPECT_EQ(logs.count(QStringLiteral("TavrikCoreFFI"), loadLine), 1);  // not loaded again
}

// The port is held by this process, so the owner check lets set-up go on to the probe and then to
// the native setup.
TEST(CoreInterface, TheCoresOwnSetupTextIsTheResult) {
    // Something holds the port and never answers: the probe gives up, and the core cannot listen.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    auto options = optionsFor(squatter.serverPort());
    // The kernel accepts the probe's connection but nobody ever replies, so only this limit ends
    // the wait. It is kept short for the test's sake.
    options.probeTimeout = std::chrono::milliseconds(300);
    auto core = getCoreInterface(options);
    test::TempHome home;
    const auto result = await(core->setup({home.path(), home.path(), home.path()}, false));
    // The native setup did run, so its complaint is a value and not a CoreInterfaceError. A caller
    // must read the text, or isInitialized(), to know that the core is not usable.
    ASSERT_TRUE(result && result->has_value());
    EXPECT_EQ(**result, QStringLiteral("failed to listen on 127.0.0.1:%1").arg(squatter.serverPort()));
    EXPECT_FALSE(core->isInitialized());
}

TEST(CoreInterface, AMissingLibraryIsAnError) {
    test::TempHome home;
    // A full path to an absent file and a bare name without a folder must fail alike.
    for (const QString& path : {home.file(QStringLiteral("libtavrik-core.so")), QStringLiteral("libtavrik-core.so")}) {
        // On a free port no core answers, so set-up gets as far as loading the library.
        auto core = getCoreInterface(optionsFor(test::freeLoopbackPort(), path));
        const auto result = await(core->setup({home.path(), home.path(), home.path()}, false));
        ASSERT_TRUE(result.has_value());
        ASSERT_FALSE(result->has_value()) << path.toStdString();
        EXPECT_EQ(result->error().kind, CoreInterfaceError::Kind::libraryUnavailable);
        EXPECT_TRUE(result->error().message.contains(path)) << result->error().message.toStdString();
        EXPECT_FALSE(core->isInitialized());
    }
}

TEST(CoreInterface, AListenerThatRefusesTheSecretIsNeverTakenForTheCore) {
    // Another program's core, with a secret of its own, on the port.
    using Setup = char* (*)(char*, char*, char*, int, char*, char*, long long, unsigned char);
    // Calling the native setup directly starts a core in this process with another secret. The
    // owner check therefore reports ours, and only the refused probe can reveal that this is not
    // our core.
    QLibrary library(test::coreLibraryPath());
    auto nativeSetup = reinterpret_cast<Setup>(library.resolve("setup"));
    ASSERT_NE(nativeSetup, nullptr);
    test::TempHome home;
    const quint16 port = test::freeLoopbackPort();
    // The native function takes non-const pointers, so the arguments are kept in named strings
    // with writable buffers that last through the call.
    std::string dir = home.path().toStdString();
    std::string address = "127.0.0.1:" + std::to_string(port);
    std::string otherSecret = "someone-else";
    ASSERT_STREQ(nativeSetup(dir.data(), dir.data(), dir.data(), 3, address.data(), otherSecret.data(), 0, 0), "");

    auto core = getCoreInterface(optionsFor(port));
    const auto result = await(core->setup({home.path(), home.path(), home.path()}, false));
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->has_value());
    // The same kind as for another process's listener, though this process holds the port:
    // refusing the secret is enough.
    EXPECT_EQ(result->error().kind, CoreInterfaceError::Kind::foreignListener);
    EXPECT_TRUE(result->error().message.contains(QString::fromStdString(address)));
    EXPECT_FALSE(core->isInitialized());
    // Still the one call made above: set-up stopped at the refusal and did not run the native
    // setup over the other core.
    EXPECT_EQ(test::controlCore(port, {{"cmd", "setupInfo"}})["calls"], 1);
}

}  // namespace
}  // namespace zarvo

// The guard against other VPNs over a table of interfaces and a manual clock, and once over the
// system's own listing inside a network namespace.

#include "features/tolvane/guard/zarvo_vpn_guard.h"

#include "core/directories/app_directories.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "core/state/scheduler.h"
#include "features/settings/data/config_options.h"
#include "support/interface_table.h"
#include "support/log_capture.h"
#include "support/test_env.h"
#include "utils/detached_task.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <memory>
#include <optional>

namespace zarvo {
namespace {

// The result is shared so that it stays valid for as long as either the suspended task or the test
// needs it. It is filled once the task completes, and an empty optional means "still running".
template <class T>
QCoro::Task<> keep(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out) {
    T value = co_await task;
    *out = std::move(value);
}

class ZarvoVpnGuardTest : public ::testing::Test {
protected:
    // Starts `task`; its value arrives in the result once it completes.
    template <class T>
    std::shared_ptr<std::optional<T>> start(QCoro::Task<T> task) {
        auto out = std::make_shared<std::optional<T>>();
        startDetached(keep(std::move(task), out));
        return out;
    }
    // For tasks that finish without the clock being moved; one that waits on a timer needs start()
    // and an explicit advance. EXPECT is used because the function returns a value, and value_or
    // then supplies a default after a timeout.
    template <class T>
    T finish(QCoro::Task<T> task) {
        auto out = start(std::move(task));
        EXPECT_TRUE(test::waitUntil([&] { return out->has_value(); }));
        return out->value_or(T{});
    }
    // Waits until the look after `readsBefore` reads has listed and its answer reached the guard.
    void settleFirstLook(int readsBefore) {
        ASSERT_TRUE(test::waitUntil([&] { return table->reads() == readsBefore + 1; }));
        // The read is counted when the listing begins on a pool thread, so a matching count does
        // not mean that it is over.
        QThreadPool::globalInstance()->waitForDone();
        // The answer returns to the guard through the event loop and may take several turns. If
        // the clock moved before the guard had set its timer for the second look, that timer would
        // start too late.
        for (int i = 0; i < 10; ++i) test::drainEvents();
    }
    // Lets the preflight's second look come, once the first look is done.
    void secondLookAfterFirst(int readsBefore) {
        settleFirstLook(readsBefore);
        // One millisecond short of the wait there must still be one read. The last millisecond
        // then brings the second look, so both sides of the limit are tested.
        clock.advance(ZarvoVpnGuard::kSecondLook - std::chrono::milliseconds(1));
        test::drainEvents();
        EXPECT_EQ(table->reads(), readsBefore + 1) << "the second look waits its full time";
        clock.advance(std::chrono::milliseconds(1));
    }

    test::TempHome home;
    std::shared_ptr<test::InterfaceTable> table = std::make_shared<test::InterfaceTable>();
    state::ManualScheduler clock;
    // Declared after the table and the clock because it uses both, and members are destroyed in
    // reverse order. The core's own TUN name is the one interface it leaves out.
    ZarvoVpnGuard guard{{.source = test::InterfaceTable::sourceOf(table), .scheduler = &clock, .ownInterfaces = {kCoreTunInterface}}};
};

TEST_F(ZarvoVpnGuardTest, ReportsVpnInterfacesThatCarryAnAddressInListingOrder) {
    table->set({
        {"en0", {"192.168.1.20"}},
        {"utun3", {"fe80::1"}},                          // link-local only
        {"utun4", {"fe80::2", "10.8.0.2", "10.8.0.3"}},  // the first that counts
        {"lo0", {"127.0.0.1", "::1"}},
        {"tun9", {"127.0.0.2", "::1", "224.0.0.251", "ff02::fb", "169.254.3.4"}},  // loopback, multicast, link-local
        {"WG0", {"10.66.0.1"}},
        {"tun3", {"fd00::3"}},
        {"nordlynx", {"10.5.0.2"}},
        {"mullvad-se1", {"10.64.0.9"}},
        {"etun0", {"10.1.0.1"}},  // the name must start with the pattern
        {"tap0", {}},
        {"tavrik-tun", {"172.19.0.1"}},  // the app's own TUN
        {"tavrik-tun2", {"172.20.0.1"}},  // the exclusion is by exact name
    });
    const ZarvoForeignVpnInfo info = finish(guard.check());
    EXPECT_EQ(info.interfaces, (QStringList{QStringLiteral("utun4 (10.8.0.2)"), QStringLiteral("WG0 (10.66.0.1)"),
                                            QStringLiteral("tun3 (fd00::3)"), QStringLiteral("nordlynx (10.5.0.2)"),
                                            QStringLiteral("mullvad-se1 (10.64.0.9)"),
                                            QStringLiteral("tavrik-tun2 (172.20.0.1)")}));
    EXPECT_TRUE(info.active);
    // The interface listing says nothing about apps or always-on settings, so these stay at their
    // defaults.
    EXPECT_TRUE(info.apps.isEmpty());
    EXPECT_FALSE(info.alwaysOnPackage || info.alwaysOnSelf || info.alwaysOnForeign);

    // One name matches no pattern and the other has just a link-local address, so the answer
    // equals an empty one.
    table->set({{"en0", {"192.168.1.20"}}, {"utun3", {"fe80::1"}}});
    EXPECT_EQ(finish(guard.check()), ZarvoForeignVpnInfo{});
}

TEST_F(ZarvoVpnGuardTest, APreflightBlocksOnlyWhatIsStillThereAtTheSecondLook) {
    table->set({{"wg0", {"10.66.0.1"}}});
    auto blocked = start(guard.preflightBlock());
    // The first look is read one and the second is read two; the guard blocks because wg0 is in
    // both.
    secondLookAfterFirst(0);
    ASSERT_TRUE(test::waitUntil([&] { return blocked->has_value(); }));
    ASSERT_TRUE(blocked->value().has_value());
    EXPECT_EQ(blocked->value()->interfaces, QStringList{QStringLiteral("wg0 (10.66.0.1)")});
    EXPECT_TRUE(blocked->value()->active);

    // Gone within the 700 ms: the start goes on.
    auto passed = start(guard.preflightBlock());
    settleFirstLook(2);
    // The interface vanishes between the two looks, after the first has certainly seen it.
    // Clearing the table any earlier would test the case without a second look instead.
    table->set({});
    clock.advance(ZarvoVpnGuard::kSecondLook);
    ASSERT_TRUE(test::waitUntil([&] { return passed->has_value(); }));
    EXPECT_EQ(passed->value(), std::nullopt);
    EXPECT_EQ(table->reads(), 4);

    // Nothing at the first look: no second one.
    EXPECT_EQ(finish(guard.preflightBlock()), std::nullopt);
    // Four reads came from the two preflights above, and this one adds a single read. With no
    // timer pending, neither a second look nor a listing limit is left waiting.
    EXPECT_EQ(table->reads(), 5);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(ZarvoVpnGuardTest, ConnectAnywayLetsOneStartPassWithinItsLifetime) {
    table->set({{"tun0", {"10.8.0.2"}}});
    guard.skipNextPreflight();
    EXPECT_TRUE(guard.skipPending());
    // The skip is used up by this call, so the flag is down again afterwards although the VPN is
    // still there.
    EXPECT_EQ(finish(guard.preflightBlock()), std::nullopt);
    EXPECT_EQ(table->reads(), 0) << "a skipped check lists nothing";
    EXPECT_FALSE(guard.skipPending());

    auto next = start(guard.preflightBlock());
    secondLookAfterFirst(0);
    ASSERT_TRUE(test::waitUntil([&] { return next->has_value(); }));
    EXPECT_TRUE(next->value().has_value()) << "only one start skips the check";

    // A skip that no start followed for longer than its lifetime no longer holds.
    guard.skipNextPreflight();
    // One millisecond past the lifetime is enough for the skip to lapse. The next start is checked
    // in full, with reads three and four.
    clock.advance(ZarvoVpnGuard::kSkipLifetime + std::chrono::milliseconds(1));
    auto late = start(guard.preflightBlock());
    secondLookAfterFirst(2);
    ASSERT_TRUE(test::waitUntil([&] { return late->has_value(); }));
    EXPECT_TRUE(late->value().has_value());
    EXPECT_FALSE(guard.skipPending());
}

TEST_F(ZarvoVpnGuardTest, TheCoreIsToldTheTunNameTheGuardLeavesOut) {
    // The option document of VPN mode names the core's TUN device; a device of that name (one the
    // core left behind) never blocks the next start, another VPN's still does.
    auto store = PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
    // The file does not exist yet in the fresh home, and opening the store must still succeed.
    ASSERT_TRUE(store.has_value());
    // The container builds a guard of its own over the same table and clock, so this test covers
    // the name the app configures and not the one the fixture passes in.
    state::Container container({sharedPreferencesProvider.overrideWithValue(*store),
                                platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.path())),
                                interfaceSourceProvider.overrideWithValue(test::InterfaceTable::sourceOf(table))},
                               &clock);
    container.notifier(settings::ConfigOptions::serviceMode)->update(ServiceMode::tun);
    const auto document = container.read(settings::ConfigOptions::singboxConfigOptions).toJson();
    ASSERT_EQ(document["enable-tun"], true);
    // A missing key gives an empty string, so the test stops at the next assertion instead of at
    // an exception.
    const std::string device = document.value("tun-interface-name", std::string());
    ASSERT_FALSE(device.empty());
    // The device carries an address that would count on any other TUN interface. Its absence from
    // the answer is therefore due to its name alone.
    table->set({{device.c_str(), {"172.19.0.1"}}, {"tun0", {"10.8.0.2"}}});
    EXPECT_EQ(finish(container.read(zarvoVpnGuardProvider)->foreignInterfaces()), QStringList{QStringLiteral("tun0 (10.8.0.2)")});
    table->set({{device.c_str(), {"172.19.0.1"}}});
    EXPECT_FALSE(finish(container.read(zarvoVpnGuardProvider)->check()).active);
}

TEST_F(ZarvoVpnGuardTest, AListingThatFailsOrOutlastsItsLimitFindsNothing) {
    const test::LogCapture logs;
    // The source throws while listing. The guard must catch that, log it once and answer with an
    // empty list, so a failed listing does not stop a start.
    ZarvoVpnGuard failing({.source = [] () -> QList<NetworkInterfaceEntry> { throw std::runtime_error("no netlink"); },
                           .scheduler = &clock,
                           .ownInterfaces = {}});
    EXPECT_EQ(finish(failing.foreignInterfaces()), QStringList{});
    EXPECT_EQ(logs.count(QStringLiteral("ZarvoVpnGuard"), QStringLiteral("foreignInterfaces failed: no netlink")), 1);

    // The latch keeps the listing blocked for as long as the test wants. It is shared because the
    // pool thread may still be using it when the guard has given up.
    auto release = std::make_shared<std::latch>(1);
    ZarvoVpnGuard slow({.source =
                            [release] {
                                release->wait();
                                return QList<NetworkInterfaceEntry>{{QStringLiteral("tun0"), {QHostAddress(QStringLiteral("10.8.0.2"))}}};
                            },
                        .scheduler = &clock,
                        .ownInterfaces = {}});
    auto found = start(slow.preflightBlock());
    // At 2999 ms there is no answer yet, and at 3000 ms the limit ends the wait. The source would
    // have reported tun0, so an empty result proves that the guard did not wait for it.
    clock.advance(ZarvoVpnGuard::kListLimit - std::chrono::milliseconds(1));
    test::drainEvents();
    EXPECT_FALSE(found->has_value());
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(test::waitUntil([&] { return found->has_value(); }));
    EXPECT_EQ(found->value(), std::nullopt) << "a late listing lets the start go on";
    EXPECT_TRUE(logs.anyContains(QStringLiteral("foreignInterfaces failed: TimeoutException after 3000ms")));
    // The pool thread is still waiting on the latch, and waitForDone would not return without
    // this.
    release->count_down();
    QThreadPool::globalInstance()->waitForDone();
    test::drainEvents();  // the late answer is dropped
}

// The system's listing, in a network namespace of the test's own with a TUN device "tun7".
TEST(ZarvoVpnGuardSystem, FindsATunDeviceWithAnAddressInANetworkNamespace) {
    // The process id keeps the namespace names of simultaneous test runs apart.
    const QString ns = QStringLiteral("zarvo-guard-%1").arg(QCoreApplication::applicationPid());
    const auto ip = [](const QStringList& args, QString* error = nullptr) {
        QProcess process;
        process.start(QStringLiteral("ip"), args);
        // The exit status and code mean something only after the process has ended, so the wait is
        // checked first. A program that could not be started fails there too.
        const bool ok = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        // The two texts complement each other: a command that failed explains itself on its error
        // output, while one that did not start leaves that empty and has just the process error.
        if (error) *error = QString::fromUtf8(process.readAllStandardError()).trimmed() + process.errorString();
        return ok;
    };
    QString error;
    if (!ip({QStringLiteral("netns"), QStringLiteral("add"), ns}, &error))
        GTEST_SKIP() << "no network namespace could be made (root and iproute2 are needed): " << error.toStdString();
    // Skips and failed assertions return from the test early, and the destructor removes the
    // namespace on those paths too. The TUN device goes with it. It is set up after the namespace
    // exists, so there is something to delete.
    struct Cleanup {
        std::function<void()> run;
        ~Cleanup() { run(); }
    } cleanup{[&] { ip({QStringLiteral("netns"), QStringLiteral("delete"), ns}); }};
    // The command is split at single spaces, so no argument may contain one. The error text is
    // kept for the messages below.
    const auto inNs = [&](const QString& command) {
        return ip(QStringList{QStringLiteral("netns"), QStringLiteral("exec"), ns, QStringLiteral("ip")} + command.split(u' '), &error);
    };
    if (!inNs(QStringLiteral("tuntap add dev tun7 mode tun")))
        GTEST_SKIP() << "no TUN device could be made in the namespace: " << error.toStdString();
    ASSERT_TRUE(inNs(QStringLiteral("addr add 10.77.0.2/24 dev tun7"))) << error.toStdString();
    ASSERT_TRUE(inNs(QStringLiteral("link set tun7 up"))) << error.toStdString();

    // The listing runs in a separate program because a process sees the interfaces of the
    // namespace it is in, and this test itself stays outside.
    QProcess probe;
    probe.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), ns,
                                       QStringLiteral(ZARVO_BIN_DIR "/guard_interfaces_probe")});
    ASSERT_TRUE(probe.waitForFinished(20000)) << probe.errorString().toStdString();
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    // The whole output must be this one line, in the form the table tests expect. The machine's
    // own interfaces must not show up, nor the namespace's loopback device.
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
              QStringList{QStringLiteral("tun7 (10.77.0.2)")});
}

}  // namespace
}  // namespace zarvo

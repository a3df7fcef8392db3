// The LAN sharing link through the core's address call, against the stand-in core on loopback: what
// is copied, that nothing is kept between uses, and what a failed call or a refusing clipboard
// tells the user.

#include "core/exchange/recording_exchange.h"
#include "features/profile/profile_test_env.h"
#include "features/settings/notifier/lan_sharing.h"
#include "singbox/options/config_options.h"

namespace zarvo::test {
namespace {

using Options = singbox::ConfigOptions;

class LanSharingCopyTest : public ProfileStackTest {
protected:
    std::vector<state::Override> extraOverrides() override {
        return {clipboardServiceProvider.overrideWithValue(std::static_pointer_cast<ClipboardService>(clipboard))};
    }
    nlohmann::json core(const nlohmann::json& command) { return coreControl(coreOptions.coreInterface.port, command); }

    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
};

TEST_F(LanSharingCopyTest, TheCopiedLinkCarriesTheCoresAddressThePortAndThePasswordOfTheMoment) {
    core({{"cmd", "lanIp"}, {"ip", "fe80::7"}});
    container->notifier(Options::mixedPort)->update(12334);
    ASSERT_TRUE(awaitDone(copyLanSharingLink(*container)));
    EXPECT_EQ(clipboard->content, QStringLiteral("socks://[fe80::7]:12334"));
    EXPECT_EQ(toasts->successes, QStringList{QStringLiteral("Added to clipboard successfully")});

    // A changed password and address show in the next link: no link is kept.
    container->notifier(Options::lanSharingPassword)->update(QStringLiteral("a@b:c/d#e%"));
    core({{"cmd", "lanIp"}, {"ip", "192.168.7.7"}});
    EXPECT_EQ(run(lanSharingLinkNow(*container)), QStringLiteral("socks://tavrik:a%40b%3Ac%2Fd%23e%25@192.168.7.7:12334"));
    EXPECT_TRUE(toasts->errors.isEmpty());
}

TEST_F(LanSharingCopyTest, AFailedAddressCallShowsOnlyTheErrorToastAndLeavesTheClipboard) {
    clipboard->content = QStringLiteral("before");
    core({{"cmd", "force"}, {"method", "GetLANIP"}, {"code", 14}, {"message", "unavailable"}});
    ASSERT_TRUE(awaitDone(copyLanSharingLink(*container)));
    EXPECT_EQ(toasts->errors, QStringList{QStringLiteral("Failed to get local IP address")});
    EXPECT_EQ(clipboard->content, QStringLiteral("before"));
    EXPECT_TRUE(toasts->successes.isEmpty());
}

TEST_F(LanSharingCopyTest, AClipboardThatRefusesTheLinkIsToldAsAFailure) {
    core({{"cmd", "lanIp"}, {"ip", "10.0.0.5"}});
    clipboard->refuse = true;
    ASSERT_TRUE(awaitDone(copyLanSharingLink(*container)));
    EXPECT_EQ(toasts->errors, QStringList{QStringLiteral("Failed to copy to clipboard")});
    EXPECT_TRUE(toasts->successes.isEmpty());
}

}  // namespace
}  // namespace zarvo::test

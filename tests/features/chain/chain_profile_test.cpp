/*
 * Checks which profile a chain layer uses when its stored id is missing, valid or left over from a
 * deleted profile. Tests add real profiles through the repository, set the option behind
 * storedId(), and wait with gives() until the provider behind holder() settles on the expected
 * one. The active profile is the fallback, and its id is written back to the option, so provider
 * and option have to agree afterwards.
 */
#include "core/preferences/config_options.h"
#include "features/chain/notifier/chain_profile_notifier.h"
#include "features/profile/notifier/profile_stream_providers.h"
#include "features/profile/profile_test_env.h"

namespace zarvo {
namespace {

using test::waitUntil;

class ChainProfileTest : public test::ProfileStackTest {
protected:
    ProfileEntity add(const QString& host) {
        // The new profile is found by comparing the ids before and after adding. Failures throw
        // because a function with a return value cannot use the fatal assertions.
        QStringList before;
        for (const auto& p : profiles()) before << p.id();
        if (!run(repository()->addLocal(QStringLiteral("trojan://s@%1.example.net:443#%1").arg(host))).has_value())
            throw std::runtime_error("not added");
        for (const auto& p : profiles())
            if (!before.contains(p.id())) return p;
        throw std::runtime_error("missing");
    }
    std::optional<ProfileEntity> activeProfile() { return run(state::future(*container, activeProfileProvider)); }
    const auto& holder(ChainType type) { return chainProfileNotifierProvider(type); }
    const auto& storedId(ChainType type) {
        return type == ChainType::extraSecurity ? ConfigOptions::extraSecurityProfileId : ConfigOptions::unblockerProfileId;
    }
    // Waits until the holder settles on the profile of `id` (none for none).
    bool gives(ChainType type, const std::optional<QString>& id) {
        // Listening starts before the first read and lasts until the test ends, so the provider
        // stays in use while it is polled.
        _keep.push_back(container->listen(holder(type), [](const auto&, const auto&) {}));
        return waitUntil([&] {
            const auto state = container->read(holder(type));
            if (!state.isData()) return false;
            // Data may itself be empty, meaning "no profile"; that matches only when no id is
            // expected. Loading and errors keep the wait going.
            const auto& profile = *state.valueOrNull();
            return profile ? id == profile->id() : !id;
        });
    }

private:
    std::vector<state::Subscription> _keep;
};

TEST_F(ChainProfileTest, WithoutAStoredIdTheActiveProfileIsUsedAndStored) {
    const auto active = add(QStringLiteral("a"));
    for (const auto type : {ChainType::extraSecurity, ChainType::unblocker}) {
        const auto first = run(state::future(*container, holder(type)));
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(first->id(), active.id());
        EXPECT_EQ(container->read(storedId(type)), active.id());
        EXPECT_TRUE(gives(type, active.id()));
    }
}

TEST_F(ChainProfileTest, WithoutAnyProfileNothingIsUsedNorStored) {
    EXPECT_FALSE(run(state::future(*container, holder(ChainType::unblocker))).has_value());
    // With no profile to fall back on, the option stays unset and no empty id is written.
    EXPECT_FALSE(container->read(storedId(ChainType::unblocker)).has_value());
}

TEST_F(ChainProfileTest, AStoredProfileStaysWhateverIsActive) {
    add(QStringLiteral("a"));
    const auto stored = add(QStringLiteral("b"));
    const auto third = add(QStringLiteral("c"));
    container->notifier(storedId(ChainType::extraSecurity))->update(stored.id());
    EXPECT_TRUE(gives(ChainType::extraSecurity, stored.id()));
    ASSERT_TRUE(run(repository()->setAsActive(third.id())).has_value());
    // Wait until the switch is visible; otherwise the last check could pass on the state from
    // before it.
    ASSERT_TRUE(waitUntil([&] { return activeProfile() && activeProfile()->id() == third.id(); }));
    EXPECT_TRUE(gives(ChainType::extraSecurity, stored.id()));
}

TEST_F(ChainProfileTest, AStoredIdOfADeletedProfileIsReplacedByTheActiveOne) {
    const auto active = add(QStringLiteral("a"));
    // The id matches no profile, so the fallback has to replace it in the option as well.
    container->notifier(storedId(ChainType::unblocker))->update(QStringLiteral("deleted-long-ago"));
    EXPECT_TRUE(gives(ChainType::unblocker, active.id()));
    EXPECT_EQ(container->read(storedId(ChainType::unblocker)), active.id());
}

TEST(ChainTypeTest, OnlyTheStatusOfTheSameNameEnablesALayer) {
    EXPECT_TRUE(isEnable(ChainType::extraSecurity, ChainStatus::extraSecurity));
    EXPECT_FALSE(isEnable(ChainType::extraSecurity, ChainStatus::off));
    EXPECT_FALSE(isEnable(ChainType::extraSecurity, ChainStatus::unblocker));
    EXPECT_TRUE(isEnable(ChainType::unblocker, ChainStatus::unblocker));
    EXPECT_TRUE(isDisable(ChainType::unblocker, ChainStatus::off));
}

}  // namespace
}  // namespace zarvo

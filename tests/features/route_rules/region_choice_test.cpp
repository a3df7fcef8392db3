// The routing region as the user chooses it, over a real preferences file: the direct resolver
// follows the region's default after every change.

#include "core/preferences/config_options.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "features/route_rules/notifier/region_choice.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace zarvo::test {
namespace {

// Every case begins with a resolver the user has set, so the expected default can appear only if
// the region change or reset clears it.
class RegionChoiceTest : public ::testing::Test {
protected:
    RegionChoiceTest() {
        store = *PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
        container = std::make_unique<state::Container>(std::vector<state::Override>{sharedPreferencesProvider.overrideWithValue(store)});
        // A resolver of the user's own, to see it reset.
        container->notifier(ConfigOptions::directDnsAddress)->update(QStringLiteral("udp://1.1.1.1"));
    }
    Region region() { return container->read(ConfigOptions::region); }
    QString resolver() { return container->read(ConfigOptions::directDnsAddress); }

    TempHome home;
    // Shared with the container, so contains() sees what the options write.
    std::shared_ptr<PreferencesStore> store;
    std::unique_ptr<state::Container> container;
};

TEST_F(RegionChoiceTest, AChangedRegionBringsItsOwnResolverDefault) {
    // Going back to cn shows that a region chosen before brings its default again.
    for (const Region chosen : {Region::cn, Region::ru, Region::cn}) {
        SCOPED_TRACE(EnumInfo<Region>::name(chosen).toStdString());
        changeRegion(*container, chosen);
        EXPECT_EQ(region(), chosen);
        EXPECT_EQ(resolver(), defaultDirectDnsAddress(chosen));
        // With no stored key the option falls back to the region's default, so it keeps following
        // the region.
        EXPECT_FALSE(store->contains(QStringLiteral("direct-dns-address"))) << "the default is not stored";
        // Puts a user's resolver back, so the next pass again has something to reset.
        container->notifier(ConfigOptions::directDnsAddress)->update(QStringLiteral("udp://1.1.1.1"));
    }
    // If the two defaults were equal, the loop could not tell a new default from the previous
    // region's.
    EXPECT_NE(defaultDirectDnsAddress(Region::cn), defaultDirectDnsAddress(Region::ru));
}

TEST_F(RegionChoiceTest, AResetRegionAlsoResetsTheResolver) {
    changeRegion(*container, Region::cn);
    container->notifier(ConfigOptions::directDnsAddress)->update(QStringLiteral("udp://1.1.1.1"));
    resetRegion(*container);
    EXPECT_EQ(region(), Region::other);
    // A reset removes the key; it does not store "other".
    EXPECT_FALSE(store->contains(QStringLiteral("region")));
    EXPECT_EQ(resolver(), defaultDirectDnsAddress(Region::other));
}

}  // namespace
}  // namespace zarvo::test

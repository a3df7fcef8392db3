#include "features/profile/data/profile_dao.h"
#include "features/profile/data/profile_mapping.h"
#include "profile_test_support.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

using namespace zarvo;
using db::ProfileEntry;

namespace {

const QDateTime kNow(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

ProfileEntry remoteEntry() {
    ProfileEntry e;
    e.id = "r";
    e.type = ProfileType::remote;
    e.name = "Remote";
    e.url = "https://example.com/sub";
    e.lastUpdate = kNow;
    e.updateInterval = std::chrono::hours(6);
    e.upload = 1;
    e.download = 2;
    e.total = 30;
    e.expire = kNow.addDays(10);
    e.webPageUrl = "https://example.com";
    e.supportUrl = "https://example.com/help";
    e.populatedHeaders = R"({"profile-title":"Remote","nested":{"a":[1,2]}})";
    e.userOverride = R"({"version":3,"name":"Mine"})";
    return e;
}

TEST(ProfileMappingTest, ReadsRowsIntoProfiles) {
    const auto remote = toEntity(remoteEntry()).value();
    const auto* r = remote.asRemote();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->url, "https://example.com/sub");
    EXPECT_EQ(r->options, ProfileOptions{std::chrono::hours(6)});
    EXPECT_EQ(r->subInfo, (SubscriptionInfo{1, 2, 30, kNow.addDays(10), "https://example.com", "https://example.com/help"}));
    EXPECT_EQ(r->populatedHeaders->at("nested").at("a").size(), 2u);
    EXPECT_EQ(r->userOverride, (UserOverride{.version = 1, .name = "Mine"}));

    auto noExpire = remoteEntry();
    noExpire.expire.reset();
    EXPECT_EQ(toEntity(noExpire).value().asRemote()->subInfo, std::nullopt) << "the URLs are dropped with the figures";

    auto local = remoteEntry();
    local.type = ProfileType::local;
    const auto l = toEntity(local).value();
    ASSERT_TRUE(l.asLocal());
    EXPECT_EQ(l.name(), "Remote");
    EXPECT_EQ(l.userOverride()->name, "Mine");

    auto bare = remoteEntry();
    bare.populatedHeaders.reset();
    bare.userOverride.reset();
    EXPECT_EQ(toEntity(bare).value().populatedHeaders(), std::nullopt);
    EXPECT_EQ(toEntity(bare).value().userOverride(), std::nullopt);
}

TEST(ProfileMappingTest, RowsThatCannotBeReadFail) {
    auto noUrl = remoteEntry();
    noUrl.url.reset();
    auto listHeaders = remoteEntry();
    listHeaders.populatedHeaders = "[1]";
    auto brokenHeaders = remoteEntry();
    brokenHeaders.populatedHeaders = "{";
    auto badOverride = remoteEntry();
    badOverride.userOverride = R"({"enableWarp":"yes"})";
    for (const auto& row : {noUrl, listHeaders, brokenHeaders, badOverride}) EXPECT_FALSE(toEntity(row)) << row.toString().toStdString();
    EXPECT_FALSE(toEntities({remoteEntry(), badOverride})) << "one bad row fails the whole read";
}

TEST(ProfileMappingTest, WritesInsertAndUpdateRows) {
    const ProfileEntity remote = toEntity(remoteEntry()).value();
    const auto insert = toInsertEntry(remote);
    EXPECT_EQ(insert.type.value(), ProfileType::remote);
    EXPECT_EQ(insert.url.value(), "https://example.com/sub");
    EXPECT_EQ(insert.populatedHeaders.value(), R"({"profile-title":"Remote","nested":{"a":[1,2]}})");
    EXPECT_EQ(insert.userOverride.value(), UserOverride{.name = "Mine"}.toStr());

    const ProfileEntity withoutFigures =
        ProfileEntity::remote({.id = "r", .name = "R", .url = "u", .lastUpdate = kNow});
    const auto update = toUpdateEntry(withoutFigures);
    EXPECT_FALSE(update.id.present());
    EXPECT_FALSE(update.type.present());
    EXPECT_FALSE(update.active.present());
    EXPECT_FALSE(update.url.present());
    for (const auto* column : {&update.upload, &update.download, &update.total}) {
        ASSERT_TRUE(column->present());
        EXPECT_EQ(column->value(), std::nullopt);
    }
    EXPECT_TRUE(update.expire.present() && !update.expire.value());
    EXPECT_TRUE(update.updateInterval.present() && !update.updateInterval.value());
    EXPECT_TRUE(update.populatedHeaders.present() && !update.populatedHeaders.value());

    const auto localInsert = toInsertEntry(ProfileEntity::local({.id = "l", .name = "L", .lastUpdate = kNow}));
    EXPECT_FALSE(localInsert.url.present());
    EXPECT_FALSE(localInsert.total.present());
    EXPECT_TRUE(localInsert.userOverride.present());
}

TEST(ProfileMappingTest, ProfilesSurviveTheDatabase) {
    test::TempHome home;
    ProfileDao dao(std::make_shared<db::Db>(home.file("db.sqlite")));
    const ProfileEntity remote = toEntity(remoteEntry()).value();
    const ProfileEntity local = ProfileEntity::local({.id = "l", .active = true, .name = "L", .lastUpdate = kNow.toLocalTime()});
    ASSERT_TRUE(dao.insert(toInsertEntry(remote)));
    ASSERT_TRUE(dao.insert(toInsertEntry(local)));
    EXPECT_EQ(toEntity(*dao.getById("r").value()).value(), remote);
    EXPECT_EQ(toEntity(*dao.getById("l").value()).value(), local);

    // An update without figures clears them and leaves URL and active mark alone.
    const ProfileEntity bare = ProfileEntity::remote({.id = "r", .name = "New", .url = "ignored", .lastUpdate = kNow});
    ASSERT_TRUE(dao.edit("r", toUpdateEntry(bare)));
    const auto stored = *dao.getById("r").value();
    EXPECT_EQ(stored.url, "https://example.com/sub");
    EXPECT_FALSE(stored.active);
    EXPECT_EQ(stored.name, "New");
    EXPECT_EQ(stored.upload, std::nullopt);
    EXPECT_EQ(stored.webPageUrl, std::nullopt);
    EXPECT_EQ(stored.updateInterval, std::nullopt);
}

}  // namespace

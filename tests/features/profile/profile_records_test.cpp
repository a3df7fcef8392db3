/*
 * Checks the value types of a profile record in isolation: usage figures, user overrides, remote
 * and local profiles, and the sort labels. No database, server or core takes part; each test
 * builds values by hand, calls their methods and compares the results with fixed expectations.
 * Time is passed in as a constant, so the outcomes do not depend on the day of the run. The
 * equality, hashing and stored-text checks belong together, since a profile serves as a set key
 * and an override must survive a round trip through its JSON.
 */
#include "features/profile/model/profile_entity.h"
#include "features/profile/model/profiles_sort.h"
#include "profile_test_support.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>

using namespace zarvo;

namespace {

// A fixed UTC instant that serves both as the "now" handed to the expiry methods and as a
// timestamp in the records, so the expected texts hold in every time zone.
const QDateTime kNow(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

// Builds figures without the two page links. The default expiry lies 30 days ahead, so a test that
// looks at traffic alone need not give one.
SubscriptionInfo figures(qint64 upload, qint64 download, qint64 total, QDateTime expire = kNow.addDays(30)) {
    return SubscriptionInfo{upload, download, total, std::move(expire), std::nullopt, std::nullopt};
}

TEST(SubscriptionInfoTest, RatioIsTheUsedShareWithinZeroAndOne) {
    struct Case {
        qint64 upload, download, total;
        double ratio;
    };
    // Upload and download are added before dividing: 5 + 5 of 20 gives 0.5. In the third case 20 +
    // 20 of 20 would be 2.0 and must be held at 1.0.
    const Case cases[] = {
        {5, 5, 20, 0.5}, {10, 10, 20, 1.0}, {20, 20, 20, 1.0}, {0, 0, 20, 0.0},
        {0, 0, 0, 0.0},  // no allowance figure: nothing is used up, never NaN
        {5, 5, 0, 0.0},  // never infinity
    };
    for (const auto& c : cases) {
        const double ratio = figures(c.upload, c.download, c.total).ratio();
        EXPECT_TRUE(std::isfinite(ratio));
        EXPECT_DOUBLE_EQ(ratio, c.ratio) << c.upload << "+" << c.download << "/" << c.total;
    }
}

TEST(SubscriptionInfoTest, ExpiryCountsTheEndItselfAsExpired) {
    // Expiry equal to now is the boundary: it already counts as expired. One day later is still
    // valid and one day earlier gives a negative remainder, not zero.
    EXPECT_TRUE(figures(0, 0, 1, kNow).isExpired(kNow));
    EXPECT_TRUE(figures(0, 0, 1, kNow.addDays(-1)).isExpired(kNow));
    EXPECT_EQ(figures(0, 0, 1, kNow.addDays(-1)).remaining(kNow), -std::chrono::hours(24));
    EXPECT_FALSE(figures(0, 0, 1, kNow.addDays(1)).isExpired(kNow));
    EXPECT_EQ(figures(0, 0, 1, kNow.addDays(1)).remaining(kNow), std::chrono::hours(24));
    // Ends this far away do not fit the duration type. The result must stop at its largest or
    // smallest value, because a wrapped number could turn a far future end into an expired one.
    EXPECT_EQ(figures(0, 0, 1, QDateTime(QDate(999999, 1, 1), QTime(0, 0), Qt::UTC)).remaining(kNow), db::Duration::max());
    EXPECT_EQ(figures(0, 0, 1, QDateTime(QDate(-999999, 1, 1), QTime(0, 0), Qt::UTC)).remaining(kNow), db::Duration::min());
}

TEST(UserOverrideTest, ReadsStoredTextStrictlyAndAlwaysAsVersionOne) {
    // Missing text is a success that holds no override, while "{}" is a success that holds an
    // override with default values. Callers can tell the two apart.
    EXPECT_EQ(UserOverride::fromStr(std::nullopt).value(), std::nullopt);
    EXPECT_EQ(UserOverride::fromStr(QString("{}")).value(), UserOverride{});
    // The stored version 7 is read but comes out as 1, and the fractional interval 6.9 is cut to
    // 6, not rounded to 7.
    EXPECT_EQ(UserOverride::fromStr(QString(R"({"version":7,"name":"Mine","updateInterval":6.9,"enableWarp":true})")).value(),
              (UserOverride{.version = 1, .name = "Mine", .updateInterval = 6, .enableWarp = true}));
    // One wrong type refuses the whole text; no field is silently dropped. A fractional version is
    // refused although a fractional updateInterval is accepted, and the number 1 does not pass for
    // true.
    for (const char* refused : {R"({"version":"7"})", R"({"version":7.5})", "[1]", "\"text\"", "not json",
                                R"({"name":3})", R"({"isAutoUpdateDisable":"yes"})", R"({"updateInterval":"6"})",
                                R"({"enableFragment":1})"}) {
        EXPECT_FALSE(UserOverride::fromStr(QString(refused))) << refused;
    }
}

TEST(UserOverrideTest, WritesEveryKeyInItsOrder) {
    const UserOverride o{.updateInterval = 6};
    // Compared as text, so key order counts as well. Unset optional fields are written as null
    // instead of being left out, and isAutoUpdateDisable is written as false because it has no
    // unset state here.
    EXPECT_EQ(o.toStr(), R"({"version":1,"name":null,"isAutoUpdateDisable":false,"updateInterval":6,)"
                         R"("enableWarp":null,"enablePsiphon":null,"enableFragment":null})");
    EXPECT_EQ(UserOverride::fromStr(o.toStr()).value(), o);
    EXPECT_EQ(UserOverride::fromJson(o.toJson()).value(), o);
}

TEST(ProfileEntityTest, EqualityComparesVariantAndContent) {
    // ordered_json keeps keys in the order they were parsed, and its own comparison depends on
    // that order. The entity's equality therefore has to look past it at every depth, including
    // inside "b".
    auto headers = [](const char* text) { return nlohmann::ordered_json::parse(text); };
    RemoteProfileEntity remote{.id = "1", .active = true, .name = "n", .url = "u", .lastUpdate = kNow,
                               .populatedHeaders = headers(R"({"a":1,"b":{"c":[1,2],"d":"x"}})")};
    RemoteProfileEntity reordered = remote;
    reordered.populatedHeaders = headers(R"({"b":{"d":"x","c":[1,2]},"a":1})");
    EXPECT_EQ(ProfileEntity(remote), ProfileEntity(reordered));
    reordered.populatedHeaders = headers(R"({"b":{"d":"x","c":[2,1]},"a":1})");
    EXPECT_NE(ProfileEntity(remote), ProfileEntity(reordered)) << "lists compare in order";

    // Shares every field a local profile has with the remote one, so the comparison below can fail
    // only if the kind of profile is ignored.
    const LocalProfileEntity local{.id = "1", .active = true, .name = "n", .lastUpdate = kNow,
                                   .populatedHeaders = remote.populatedHeaders};
    EXPECT_NE(ProfileEntity(remote), ProfileEntity(local));
}

// Equal records hash alike (headers whatever their order); a changed field changes the hash.
TEST(ProfileEntityTest, HashesFollowEquality) {
    auto headers = [](const char* text) { return nlohmann::ordered_json::parse(text); };
    const SubscriptionInfo info{.upload = 5, .download = 5, .total = 20, .expire = kNow, .webPageUrl = std::nullopt,
                                .supportUrl = std::nullopt};
    const UserOverride override{.name = QStringLiteral("Mine"), .updateInterval = 6};
    RemoteProfileEntity remote{.id = "1", .active = true, .name = "n", .url = "u", .lastUpdate = kNow,
                               .options = ProfileOptions{std::chrono::hours(6)}, .subInfo = info,
                               .populatedHeaders = headers(R"({"a":1,"b":{"c":[1,2],"d":"x"}})"),
                               .userOverride = override};
    RemoteProfileEntity reordered = remote;
    reordered.populatedHeaders = headers(R"({"b":{"d":"x","c":[1,2]},"a":1})");
    EXPECT_EQ(qHash(ProfileEntity(remote)), qHash(ProfileEntity(reordered)));

    const LocalProfileEntity local{.id = "1", .active = true, .name = "n", .lastUpdate = kNow,
                                   .populatedHeaders = remote.populatedHeaders, .userOverride = override};
    RemoteProfileEntity otherInfo = remote;
    // Each variant differs from remote in one place, here download 6 instead of 5. A field left
    // out of the hash would show up as an equal hash below.
    otherInfo.subInfo->download = 6;
    RemoteProfileEntity otherOverride = remote;
    // Goes from unset to false, so the hash must keep "not given" and "switched off" apart.
    otherOverride.userOverride->enableWarp = false;
    RemoteProfileEntity otherHeaders = remote;
    otherHeaders.populatedHeaders = headers(R"({"a":1,"b":{"c":[2,1],"d":"x"}})");
    for (const auto& other : {ProfileEntity(local), ProfileEntity(otherInfo), ProfileEntity(otherOverride),
                              ProfileEntity(otherHeaders)})
        EXPECT_NE(qHash(ProfileEntity(remote)), qHash(other)) << other.toString().toStdString();

    EXPECT_EQ(qHash(info), qHash(SubscriptionInfo(info)));
    EXPECT_NE(qHash(info), qHash(SubscriptionInfo{.upload = 5, .download = 5, .total = 20, .expire = kNow,
                                                  .webPageUrl = QStringLiteral("https://example.com"),
                                                  .supportUrl = std::nullopt}));
    EXPECT_EQ(qHash(override), qHash(*UserOverride::fromJson(override.toJson())));
    EXPECT_NE(qHash(override), qHash(UserOverride{.name = QStringLiteral("Mine")}));
    // Usable as keys of Qt's sets.
    const QSet<ProfileEntity> set{ProfileEntity(remote), ProfileEntity(reordered), ProfileEntity(local)};
    // Three go in, but reordered equals remote and is dropped as a duplicate, which leaves 2. This
    // needs the hash and the equality to agree.
    EXPECT_EQ(set.size(), 2);
}

TEST(ProfileEntityTest, CopyWithReplacesOrClearsOnlyWhatIsGiven) {
    const ProfileEntity p = ProfileEntity::remote({.id = "1", .name = "n", .url = "u", .lastUpdate = kNow,
                                                   .userOverride = UserOverride{.name = "Mine"}});
    EXPECT_EQ(p.copyWith({.name = "m"}).userOverride(), p.userOverride());
    EXPECT_EQ(p.copyWith({.name = "m"}).name(), "m");
    // A present outer optional with an empty one inside means "clear this field". Leaving the
    // field out, as in the calls above, means "keep it".
    const auto cleared = p.copyWith({.userOverride = std::optional<UserOverride>()});
    EXPECT_EQ(cleared.userOverride(), std::nullopt);
    // Also shows that a copy stays remote; the next line dereferences the pointer, so the test has
    // to stop here if it is null.
    ASSERT_TRUE(cleared.asRemote());
    EXPECT_EQ(cleared.asRemote()->url, "u");
}

TEST(ProfileEntityTest, TextFormListsFieldsInOrder) {
    const ProfileEntity p = ProfileEntity::local({.id = "1", .active = false, .name = "n", .lastUpdate = kNow});
    EXPECT_EQ(p.toString(), "ProfileEntity.local(id: 1, active: false, name: n, lastUpdate: 2025-03-01 12:00:00.000Z, "
                            "populatedHeaders: null, userOverride: null)");
    // Hours are not padded and six fraction digits are always written, so six hours reads
    // 6:00:00.000000.
    EXPECT_EQ(ProfileOptions{std::chrono::hours(6)}.toString(), "ProfileOptions(updateInterval: 6:00:00.000000)");
}

TEST(ProfilesSortTest, PresentsTheSortDialogLabels) {
    const TextLookup texts = test::englishLookup();
    EXPECT_EQ(present(ProfilesSort::lastUpdate, texts), "Recently updated");
    EXPECT_EQ(present(ProfilesSort::name, texts), "Alphabetically");
    EXPECT_EQ(enumText(ProfilesSort::name), "ProfilesSort.name");
    EXPECT_EQ(enumText(SortMode::descending), "SortMode.descending");
}

}  // namespace

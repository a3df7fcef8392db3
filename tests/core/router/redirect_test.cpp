/*
 * Checks how the app turns a location, a pending link and its start state into a place to go, and
 * how locations map to routes. The redirect tests fill a RedirectInput, call redirectLocation, and
 * look at three results: the returned location, the links handed to the add-profile callback, and
 * the pending string, which is emptied through its pointer. The remaining tests cover the picking
 * of a link from the command line, the branches for each layout, and the matching of nested
 * routes.
 */
#include "core/router/app_links.h"
#include "core/router/redirect.h"
#include "core/router/route_table.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

struct Case {
    const char* what;
    QString location;
    QString pending;
    bool introCompleted;
    bool hasAnyProfile;
    // No value means that the location stays as it is.
    std::optional<QString> expected;
    QStringList opened;  // links handed to the add-profile sheet
};

}  // namespace

TEST(RedirectTest, RulesInTheirOrder) {
    const QString import = QStringLiteral("tavrik://import/https%3A%2F%2Fexample.com%2Fsub#Mine");
    // The link is encoded as a whole so that it survives as one query value: "#Mine" becomes
    // "%23Mine", and the "%3A" already inside it becomes "%253A".
    const QString encodedImport = QString::fromLatin1(QUrl::toPercentEncoding(import));
    // Until the intro is completed each location here leads to the intro, and an import link
    // travels along in its url query. Once it is completed, an import link goes to openAddProfile
    // and the location becomes /home. An ordinary web link kept through the intro is dropped,
    // while on /home the path and query of such a link become the new location and its host is
    // ignored.
    const std::vector<Case> cases{
        {"first start without a link", "/", "", false, false, "/intro", {}},
        {"first start, any location", "/settings/general", "", false, false, "/intro", {}},
        {"first start, already on the intro", "/intro", "", false, false, "/intro", {}},
        {"import link before the intro", import, "", false, false, "/intro?url=" + encodedImport, {}},
        {"pending import link before the intro", "/", import, false, false, "/intro?url=" + encodedImport, {}},
        {"the intro completes with the kept link", "/intro?url=" + encodedImport, "", true, false, "/home", {import}},
        {"the intro completes without a link", "/intro", "", true, false, "/home", {}},
        {"the intro completes with another link: dropped", "/intro?url=https%3A%2F%2Fexample.com%2Fa", "", true, false,
         "/home", {}},
        {"import link after the intro", import, "", true, false, "/home", {import}},
        {"pending import link after the intro", "/settings", import, true, false, "/home", {import}},
        {"url query with another host", "/home?url=https%3A%2F%2Fexample.com%2Fsettings%2Fgeneral%3Fa%3D1", "", true, false,
         "/settings/general?a=1", {}},
        {"routing-rule share link", "tavrik:///settings/routing-options?routeRule=abc", "", true, true,
         "/settings/routing-options?routeRule=abc", {}},
        {"chain options without profiles", "/settings/chain-options", "", true, false, "/settings", {}},
        {"chain options with profiles", "/settings/chain-options", "", true, true, std::nullopt, {}},
        {"plain location stays", "/settings/general", "", true, false, std::nullopt, {}},
        {"unknown path stays for the router's error screen", "/nowhere", "", true, false, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The redirect empties this string, so each row works on a copy and the table stays
        // unchanged.
        QString pending = c.pending;
        QStringList opened;
        RedirectInput in;
        in.location = QUrl(c.location);
        in.pendingLink = &pending;
        in.introCompleted = c.introCompleted;
        // The callback asks at the moment of the call. Capturing c by reference is fine because
        // the input does not outlive the row.
        in.hasAnyProfile = [&c] { return c.hasAnyProfile; };
        in.openAddProfile = [&opened](const QString& link) { opened << link; };
        EXPECT_EQ(redirectLocation(in), c.expected);
        EXPECT_EQ(opened, c.opened);
        EXPECT_TRUE(pending.isEmpty()) << "the pending link is used once";
    }
}

TEST(RedirectTest, PendingLinkWinsOverTheUrlQueryAndIsUsedOnce) {
    QString pending = QStringLiteral("tavrik://import/first");
    RedirectInput in;
    in.location = QUrl(QStringLiteral("/home?url=tavrik%3A%2F%2Fimport%2Fsecond"));
    in.pendingLink = &pending;
    in.introCompleted = true;
    QStringList opened;
    in.openAddProfile = [&opened](const QString& link) { opened << link; };
    // The first call uses up the pending link and leaves the url query alone. The second call gets
    // the same location but an empty pending string, so it now takes the link from the query,
    // which gives the order "first", "second".
    EXPECT_EQ(redirectLocation(in), QStringLiteral("/home"));
    EXPECT_EQ(redirectLocation(in), QStringLiteral("/home"));
    EXPECT_EQ(opened, (QStringList{"tavrik://import/first", "tavrik://import/second"}));
}

TEST(RedirectTest, ADroppedLinkIsLoggedWithSchemeAndHostOnly) {
    test::LogCapture capture;
    QString pending;
    RedirectInput in;
    in.location = QUrl(QStringLiteral("/intro?url=https%3A%2F%2Fexample.com%2Fa%3Ftoken%3Dsecret"));
    in.pendingLink = &pending;
    in.introCompleted = true;
    EXPECT_EQ(redirectLocation(in), QStringLiteral("/home"));
    const QString all = capture.lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("[I] router: link dropped after the intro: scheme [https] host [example.com]")))
        << all.toStdString();
    // The whole log is searched, since the token of the dropped link must not appear in any other
    // line either.
    EXPECT_FALSE(all.contains(QStringLiteral("secret")));
}

TEST(AppLinksTest, LinkFromArgumentsTakesOnlyTheAppsSchemes) {
    // The option and the https link come first but are skipped, as only the app's link schemes
    // count.
    EXPECT_EQ(linkFromArguments({"zarvo", "--x", "https://a.b/c", "sing-box://import-remote-profile?url=x"}),
              QStringLiteral("sing-box://import-remote-profile?url=x"));
    // A file path is not a link, and without a match the result is an empty string.
    EXPECT_EQ(linkFromArguments({"zarvo", "/tmp/file"}), QString());
}

TEST(RouteTableTest, BranchesFollowTheSizeClassAndProfiles) {
    auto names = [](const RoutingConfig& c) {
        QStringList out;
        for (const auto& b : c.branches) out << b.name;
        return out;
    };
    EXPECT_EQ(names(RoutingConfig::of(true, true)), (QStringList{"home", "settings"}));
    EXPECT_EQ(names(RoutingConfig::of(false, false)), (QStringList{"home", "settings", "logs", "about"}));
    // "profiles" is put in second place, so the index of "settings" moves from 1 to 2 once a
    // profile exists. An index is only valid for the configuration it was taken from.
    EXPECT_EQ(names(RoutingConfig::of(false, true)), (QStringList{"home", "profiles", "settings", "logs", "about"}));
    for (bool mobile : {true, false})
        for (bool any : {true, false}) {
            const auto c = RoutingConfig::of(mobile, any);
            // getNameOfBranch must agree with the branch list in all four combinations. One past
            // the last index gives an empty name.
            for (int i = 0; i < int(c.branches.size()); ++i) EXPECT_EQ(getNameOfBranch(mobile, any, i), c.branches[std::size_t(i)].name);
            EXPECT_EQ(getNameOfBranch(mobile, any, int(c.branches.size())), QString());
        }
}

TEST(RouteTableTest, MatchesNestedRoutesWithParameters) {
    const auto c = RoutingConfig::of(false, false);
    const auto m = matchLocation(c, QUrl(QStringLiteral("/settings/routing-options/rule/7/generic-list/domain?x=1")));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->route().name, QStringLiteral("genericList"));
    EXPECT_EQ(m->params.value("orderId"), QStringLiteral("7"));
    EXPECT_EQ(m->params.value("ruleEnum"), QStringLiteral("domain"));
    // The chain runs from the outermost route to the matched one, with parameters filled in, and
    // only the last location carries the query.
    EXPECT_EQ(m->chainLocations(), (QStringList{"/settings", "/settings/routing-options", "/settings/routing-options/rule/7",
                                                "/settings/routing-options/rule/7/generic-list/domain?x=1"}));
    // With the wide layout "logs" is a branch of its own, so the nested path exists only in the
    // mobile one.
    EXPECT_FALSE(matchLocation(c, QUrl(QStringLiteral("/settings/logs"))));
    EXPECT_TRUE(matchLocation(RoutingConfig::of(true, false), QUrl(QStringLiteral("/settings/logs"))));
    EXPECT_FALSE(matchLocation(c, QUrl(QStringLiteral("/"))));
}

/*
 * Follows a core state report on its way to the user: CoreStatus::fromCoreInfo turns the response
 * into a status, and getCoreAlert turns a stopped status into the connection failure to show. Only
 * the stopped state carries an alert and a message; the other states drop both. Statuses are
 * values with equality, hash and text forms, which are pinned here because they do not all look at
 * the same data. The last tests cover ZarvoForeignVpnInfo, the details attached when another VPN
 * is the reason for the stop, and how it is read from a loosely typed map.
 */
#include "core/model/foreign_vpn.h"
#include "singbox/model/core_status.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace zarvo {
namespace {

// Sets the three fields even when they hold their defaults; the tests for absent fields use a bare
// CoreInfoResponse instead.
tcore::CoreInfoResponse response(tcore::CoreStates state, tcore::MessageType type, const std::string& message = {}) {
    tcore::CoreInfoResponse r;
    r.set_corestate(state);
    r.set_messagetype(type);
    r.set_message(message);
    return r;
}

class CoreStatusTest : public ::testing::Test {};

TEST_F(CoreStatusTest, StoppedMessagesMapTheirTypeToAnAlert) {
    // Several types share one alert: the ERROR_ types count as an empty configuration, and most of
    // the rest as a failed service start. ALREADY_STOPPED maps to createService, unlike
    // ALREADY_STARTED, so the two cannot be merged.
    const struct {
        tcore::MessageType type;
        std::optional<CoreAlert> alert;
    } table[] = {
        {tcore::EMPTY, std::nullopt},
        {tcore::EMPTY_CONFIGURATION, CoreAlert::emptyConfiguration},
        {tcore::START_COMMAND_SERVER, CoreAlert::startCommandServer},
        {tcore::CREATE_SERVICE, CoreAlert::createService},
        {tcore::START_SERVICE, CoreAlert::startService},
        {tcore::UNEXPECTED_ERROR, CoreAlert::startService},
        {tcore::ALREADY_STARTED, CoreAlert::startService},
        {tcore::ALREADY_STOPPED, CoreAlert::createService},
        {tcore::INSTANCE_NOT_FOUND, CoreAlert::startService},
        {tcore::INSTANCE_NOT_STOPPED, CoreAlert::startService},
        {tcore::INSTANCE_NOT_STARTED, CoreAlert::startService},
        {tcore::ERROR_BUILDING_CONFIG, CoreAlert::emptyConfiguration},
        {tcore::ERROR_PARSING_CONFIG, CoreAlert::emptyConfiguration},
        {tcore::ERROR_READING_CONFIG, CoreAlert::emptyConfiguration},
        {tcore::ERROR_EXTENSION, CoreAlert::emptyConfiguration},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(tcore::MessageType_Name(row.type));
        // The message "why" must come through unchanged beside the alert, and also for EMPTY,
        // which has no alert.
        EXPECT_EQ(CoreStatus::fromCoreInfo(response(tcore::STOPPED, row.type, "why")),
                  CoreStatus::stopped(row.alert, QStringLiteral("why")));
        // Every other state ignores the message type.
        EXPECT_EQ(CoreStatus::fromCoreInfo(response(tcore::STARTED, row.type, "x")), CoreStatus::started());
        EXPECT_EQ(CoreStatus::fromCoreInfo(response(tcore::STARTING, row.type)), CoreStatus::starting());
        EXPECT_EQ(CoreStatus::fromCoreInfo(response(tcore::STOPPING, row.type)), CoreStatus::stopping());
    }
}

// An unknown state is treated as STOPPED and an unknown type as EMPTY. State 9 with type 40
// therefore gives a stop without an alert, but its message "m" is kept.
TEST_F(CoreStatusTest, AbsentAndUnknownFieldsReadAsTheFirstValue) {
    // Nothing set: STOPPED, EMPTY and an empty message.
    EXPECT_EQ(CoreStatus::fromCoreInfo(tcore::CoreInfoResponse()), CoreStatus::stopped(std::nullopt, QString()));
    // Values a newer core might send.
    EXPECT_EQ(CoreStatus::fromCoreInfo(response(static_cast<tcore::CoreStates>(9), static_cast<tcore::MessageType>(40), "m")),
              CoreStatus::stopped(std::nullopt, QStringLiteral("m")));
}

TEST_F(CoreStatusTest, GetCoreAlertGivesTheConnectionFailureOfTheAlert) {
    // The text names START_SERVICE and a denied permission on purpose: the failure has to follow
    // from the alert alone, not from words in the message.
    const QString message = QStringLiteral("failed to start core START_SERVICE permission denied");
    EXPECT_EQ(CoreStatus::stopped(CoreAlert::emptyConfiguration, message).getCoreAlert(),
              ConnectionFailure::invalidConfig(message));
    EXPECT_EQ(CoreStatus::stopped(CoreAlert::requestNotificationPermission, message).getCoreAlert(),
              ConnectionFailure::missingNotificationPermission(message));
    EXPECT_EQ(CoreStatus::stopped(CoreAlert::requestVPNPermission, message).getCoreAlert(),
              ConnectionFailure::missingVpnPermission(message));
    // These alerts have no failure kind of their own. They become an unexpected failure whose
    // error text joins the alert's name and the message, such as "startService - boom".
    for (auto alert : {CoreAlert::startCommandServer, CoreAlert::createService, CoreAlert::startService,
                       CoreAlert::alreadyStarted, CoreAlert::startFailed}) {
        SCOPED_TRACE(coreAlertName(alert).toStdString());
        const auto failure = CoreStatus::stopped(alert, QStringLiteral("boom")).getCoreAlert();
        ASSERT_TRUE(failure.has_value());
        ASSERT_TRUE(failure->isUnexpected());
        EXPECT_EQ(failure->unexpectedError()->toString(), coreAlertName(alert) + QStringLiteral(" - boom"));
        EXPECT_FALSE(failure->as<UnexpectedConnectionFailure>()->stackTrace.has_value());
        // Without a message the text ends in the word "null" instead of leaving the part out.
        EXPECT_EQ(CoreStatus::stopped(alert).getCoreAlert()->unexpectedError()->toString(),
                  coreAlertName(alert) + QStringLiteral(" - null"));
    }
    // No alert, or not stopped: nothing.
    EXPECT_FALSE(CoreStatus::stopped(std::nullopt, message).getCoreAlert());
    EXPECT_FALSE(CoreStatus::started().getCoreAlert());
    EXPECT_FALSE(CoreStatus::starting().getCoreAlert());
    EXPECT_FALSE(CoreStatus::stopping().getCoreAlert());
}

TEST_F(CoreStatusTest, ForeignVpnAlertCarriesWhatTheStatusKnowsOfTheOtherVpn) {
    // The ASSERT macros return without a value and cannot be used in a lambda that returns one, so
    // this uses EXPECT and falls back to an empty block when the error has another type. The block
    // is copied because the failure owning it ends with the call.
    auto blockOf = [](const CoreStatus& status) {
        const auto failure = status.getCoreAlert();
        EXPECT_TRUE(failure && failure->isUnexpected());
        const auto* block = failure->unexpectedError()->as<ZarvoForeignVpnBlock>();
        EXPECT_NE(block, nullptr);
        return block ? *block : ZarvoForeignVpnBlock{};
    };
    // The alert can be raised without any details; the block then holds a default info rather than
    // none.
    EXPECT_EQ(blockOf(CoreStatus::stopped(CoreAlert::foreignVpn)).info, ZarvoForeignVpnInfo{});

    // Filled by position, so a change in the order of the members would give these values another
    // meaning.
    const ZarvoForeignVpnInfo found{{QStringLiteral("utun4 10.8.0.2")}, true, {}, std::nullopt, false, false};
    const auto stopped = CoreStatus::stoppedByForeignVpn(found);
    EXPECT_EQ(stopped.as<CoreStatus::Stopped>()->alert, CoreAlert::foreignVpn);
    EXPECT_EQ(blockOf(stopped).info, found);
    // The information is part of the status, not of its text.
    EXPECT_NE(stopped, CoreStatus::stopped(CoreAlert::foreignVpn));
    // Two statuses may print alike and still be unequal, so their text cannot stand in for a
    // comparison.
    EXPECT_EQ(stopped.toString(), CoreStatus::stopped(CoreAlert::foreignVpn).toString());
}

TEST_F(CoreStatusTest, TextFormsEqualityAndHash) {
    // A missing alert or message is printed as null, so the text always has both parts.
    EXPECT_EQ(CoreStatus::stopped().toString(), QStringLiteral("CoreStatus.stopped(alert: null, message: null)"));
    EXPECT_EQ(CoreStatus::stopped(CoreAlert::startFailed, QStringLiteral("x")).toString(),
              QStringLiteral("CoreStatus.stopped(alert: CoreAlert.startFailed, message: x)"));
    EXPECT_EQ(CoreStatus::starting().toString(), QStringLiteral("CoreStatus.starting()"));
    EXPECT_EQ(CoreStatus::started().toString(), QStringLiteral("CoreStatus.started()"));
    EXPECT_EQ(CoreStatus::stopping().toString(), QStringLiteral("CoreStatus.stopping()"));
    EXPECT_EQ(toString(CoreAlert::requestVPNPermission), QStringLiteral("CoreAlert.requestVPNPermission"));

    EXPECT_NE(CoreStatus::stopped(), CoreStatus::stopped(std::nullopt, QString()));  // null and empty differ
    EXPECT_NE(CoreStatus::stopped(CoreAlert::startService), CoreStatus::stopped(CoreAlert::createService));
    // Five entries collapse to three: the plain stop, started, and the stop with startService and
    // "m". This needs equal statuses to have equal hashes.
    const std::unordered_set<CoreStatus> set{CoreStatus::stopped(), CoreStatus::stopped(), CoreStatus::started(),
                                             CoreStatus::stopped(CoreAlert::startService, QStringLiteral("m")),
                                             CoreStatus::stopped(CoreAlert::startService, QStringLiteral("m"))};
    EXPECT_EQ(set.size(), 3u);
}

TEST(ZarvoForeignVpnInfo, FromMapReadsWhatIsThereAndIgnoresTheRest) {
    // No map at all is not an error and reads the same as a default info.
    EXPECT_EQ(ZarvoForeignVpnInfo::fromMap(std::nullopt), ZarvoForeignVpnInfo{});
    // An app without a label uses its package name as the label, and a list entry that is not a
    // map is skipped. Interface entries are turned into text instead, so the number 7 becomes "7".
    const auto info = ZarvoForeignVpnInfo::fromMap(QVariantMap{
        {QStringLiteral("apps"),
         QVariantList{QVariantMap{{QStringLiteral("package"), QStringLiteral("com.vpn")}},
                      QVariantMap{{QStringLiteral("package"), QStringLiteral("org.x")}, {QStringLiteral("label"), QStringLiteral("X")}},
                      QStringLiteral("not a map")}},
        {QStringLiteral("interfaces"), QVariantList{QStringLiteral("tun0 10.0.0.2"), 7}},
        {QStringLiteral("active"), QStringLiteral("true")},  // only the value true sets a flag
        {QStringLiteral("always_on_package"), QStringLiteral("com.vpn")},
        {QStringLiteral("always_on_self"), false},
        {QStringLiteral("always_on_foreign"), true},
    });
    EXPECT_EQ(info.apps, (QList<ZarvoVpnApp>{{QStringLiteral("com.vpn"), QStringLiteral("com.vpn")},
                                             {QStringLiteral("org.x"), QStringLiteral("X")}}));
    EXPECT_EQ(info.interfaces, (QList<QString>{QStringLiteral("tun0 10.0.0.2"), QStringLiteral("7")}));
    EXPECT_FALSE(info.active);
    EXPECT_EQ(info.alwaysOnPackage, QStringLiteral("com.vpn"));
    EXPECT_FALSE(info.alwaysOnSelf);
    EXPECT_TRUE(info.alwaysOnForeign);
}

TEST(ZarvoForeignVpnInfo, ValuesOfTheWrongShapeReadAsAbsent) {
    // A lone string is not taken for a list of one entry, the number 42 is not turned into a
    // package name, and 1 does not count as true. Each key falls back to its default without
    // affecting the others.
    const auto info = ZarvoForeignVpnInfo::fromMap(QVariantMap{
        {QStringLiteral("apps"), QStringLiteral("com.vpn")},
        {QStringLiteral("interfaces"), QStringLiteral("tun0")},
        {QStringLiteral("always_on_package"), 42},
        {QStringLiteral("always_on_foreign"), 1},
    });
    EXPECT_EQ(info, ZarvoForeignVpnInfo{});
}

TEST(ZarvoForeignVpnInfo, TheForeignAlwaysOnLabelNamesTheAppOrItsPackage) {
    ZarvoForeignVpnInfo info;
    // org.b is listed twice with different labels; the first match gives the label, so "B VPN" is
    // expected and not "B again".
    info.apps = {{QStringLiteral("org.a"), QStringLiteral("A VPN")}, {QStringLiteral("org.b"), QStringLiteral("B VPN")},
                 {QStringLiteral("org.b"), QStringLiteral("B again")}};
    info.alwaysOnPackage = QStringLiteral("org.b");
    // The package is known here, but alwaysOnForeign is still false and the flag decides first.
    EXPECT_EQ(info.alwaysOnForeignLabel(), std::nullopt) << "none while the always-on VPN is not another app";
    info.alwaysOnForeign = true;
    EXPECT_EQ(info.alwaysOnForeignLabel(), QStringLiteral("B VPN"));
    info.alwaysOnPackage = QStringLiteral("org.c");
    // org.c is not among the apps, so its package name is the best label there is.
    EXPECT_EQ(info.alwaysOnForeignLabel(), QStringLiteral("org.c"));
    info.alwaysOnPackage.reset();
    // The flag is still set, but without a package there is nothing to name.
    EXPECT_EQ(info.alwaysOnForeignLabel(), std::nullopt);
}

}  // namespace
}  // namespace zarvo

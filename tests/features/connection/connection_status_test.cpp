/*
 * Pins down the value types behind the connection state by comparing them with hand-written
 * tables. Core statuses pass through ConnectionStatus::fromCoreStatus, which turns a stop alert
 * into a ConnectionFailure carried by the disconnected status. Statuses and failures are also
 * checked for their log text, their English user text, and equality with matching hashes. The
 * tests share no mutable state, so their order does not matter.
 */
#include "core/localization/translations.h"
#include "core/localization/text_test_support.h"
#include "features/connection/model/connection_status.h"
#include "utils/error_presenter.h"

#include "support/test_env.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Labels are compared with the shipped English texts, so rewording a translation there means
// updating the tables below.
std::shared_ptr<const Translations> english() { return test::loadShipped(AppLocale::en); }

// The three renderings differ in how much of a failure they show: format() puts it after a
// CONNECTION FAILURE prefix, toString() nests it in the status, and present() leaves it out,
// giving "Tap to connect" with or without one.
TEST(ConnectionStatusTest, LogFormsTextFormsAndLabels) {
    struct Case {
        ConnectionStatus status;
        const char* format;
        const char* text;
        const char* label;
    };
    const std::vector<Case> cases{
        {ConnectionStatus::disconnected(), "DISCONNECTED", "ConnectionStatus.disconnected(connectionFailure: null)",
         "Tap to connect"},
        {ConnectionStatus::disconnected(ConnectionFailure::invalidConfig(QStringLiteral("x"))),
         "CONNECTION FAILURE: ConnectionFailure.invalidConfig(message: x)",
         "ConnectionStatus.disconnected(connectionFailure: ConnectionFailure.invalidConfig(message: x))", "Tap to connect"},
        {ConnectionStatus::connecting(), "CONNECTING", "ConnectionStatus.connecting()", "Connecting..."},
        {ConnectionStatus::connected(), "CONNECTED", "ConnectionStatus.connected()", "Connected"},
        {ConnectionStatus::disconnecting(), "DISCONNECTING", "ConnectionStatus.disconnecting()", "Disconnecting..."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.status.format(), QString::fromUtf8(c.format));
        EXPECT_EQ(c.status.toString(), QString::fromUtf8(c.text));
        EXPECT_EQ(c.status.present(*english()), QString::fromUtf8(c.label));
    }
}

// The alert picks the kind of failure. Without an alert the result is a plain disconnect, even
// though the message x is given. Three alerts have a failure of their own that takes the message
// over. startFailed and createService become unexpected failures with the text "alert - message",
// where an absent message is written as null: "createService - null".
TEST(ConnectionStatusTest, CoreStatusesMapToConnectionStatuses) {
    const QString x = QStringLiteral("x");
    struct Case {
        CoreStatus core;
        ConnectionStatus expected;
    };
    // In the foreign VPN row the expected failure wraps a ZarvoForeignVpnBlock holding the same
    // info, not a text made from it.
    const std::vector<Case> cases{
        {CoreStatus::stopping(), ConnectionStatus::disconnecting()},
        {CoreStatus::started(), ConnectionStatus::connected()},
        {CoreStatus::starting(), ConnectionStatus::connecting()},
        {CoreStatus::stopped(std::nullopt, x), ConnectionStatus::disconnected()},
        {CoreStatus::stopped(CoreAlert::emptyConfiguration, x),
         ConnectionStatus::disconnected(ConnectionFailure::invalidConfig(x))},
        {CoreStatus::stopped(CoreAlert::requestVPNPermission, x),
         ConnectionStatus::disconnected(ConnectionFailure::missingVpnPermission(x))},
        {CoreStatus::stopped(CoreAlert::requestNotificationPermission, x),
         ConnectionStatus::disconnected(ConnectionFailure::missingNotificationPermission(x))},
        {CoreStatus::stopped(CoreAlert::startFailed, x),
         ConnectionStatus::disconnected(ConnectionFailure::unexpected(QStringLiteral("startFailed - x")))},
        {CoreStatus::stopped(CoreAlert::createService),
         ConnectionStatus::disconnected(ConnectionFailure::unexpected(QStringLiteral("createService - null")))},
        {CoreStatus::stoppedByForeignVpn(ZarvoForeignVpnInfo{{QStringLiteral("wg0 10.0.0.2")}, true, {}, {}, false, false}),
         ConnectionStatus::disconnected(ConnectionFailure::unexpected(
             ErrorObject(ZarvoForeignVpnBlock{{{QStringLiteral("wg0 10.0.0.2")}, true, {}, {}, false, false}})))},
    };
    // The core status is streamed into the message because the loop has no other sign of which row
    // failed.
    for (const auto& c : cases) EXPECT_EQ(ConnectionStatus::fromCoreStatus(c.core), c.expected) << c.core.toString().toStdString();
}

// toString() prints an absent field as null, while present() leaves the second half of the pair
// empty. The two licence failures take no detail and bring their own explanation as that second
// half.
TEST(ConnectionStatusTest, FailuresPresentThemselvesAndPrintAbsentFieldsAsNull) {
    const auto texts = textLookup(english());
    struct Case {
        ConnectionFailure failure;
        const char* text;
        ErrorPair presented;
    };
    const QString detail = QStringLiteral("detail");
    // The unexpected failure appears with and without detail to show that the title stays the same
    // and the detail becomes the message unchanged.
    const std::vector<Case> cases{
        {ConnectionFailure::unexpected(), "ConnectionFailure.unexpected(error: null, stackTrace: null)",
         {QStringLiteral("Unexpected failure"), std::nullopt}},
        {ConnectionFailure::unexpected(detail), "ConnectionFailure.unexpected(error: detail, stackTrace: null)",
         {QStringLiteral("Unexpected failure"), detail}},
        {ConnectionFailure::missingVpnPermission(), "ConnectionFailure.missingVpnPermission(message: null)",
         {QStringLiteral("Missing VPN permission"), std::nullopt}},
        {ConnectionFailure::missingNotificationPermission(detail),
         "ConnectionFailure.missingNotificationPermission(message: detail)",
         {QStringLiteral("Missing notification permission"), detail}},
        {ConnectionFailure::invalidConfig(detail), "ConnectionFailure.invalidConfig(message: detail)",
         {QStringLiteral("Invalid configuration"), detail}},
        {ConnectionFailure::missingWarpLicense(), "ConnectionFailure.missiingWarpLicense()",
         {QStringLiteral("Warp license required"),
          QStringLiteral("The selected profile uses the WARP feature; to use this feature, the WARP license must be agreed to")}},
        {ConnectionFailure::missingPsiphonLicense(), "ConnectionFailure.missingPsiphonLicense()",
         {QStringLiteral("Psiphon license required"),
          QStringLiteral("The selected profile uses the Psiphon feature; to use this feature, the Psiphon license must be "
                         "agreed to")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.failure.toString(), QString::fromUtf8(c.text));
        EXPECT_EQ(c.failure.present(texts), c.presented) << c.text;
    }
}

// Equality has to go by content, and equal statuses must hash alike or hashed containers would
// treat them as different keys.
TEST(ConnectionStatusTest, EqualFailuresMakeEqualStatusesWithEqualHashes) {
    const QStringList list{QStringLiteral("a"), QStringLiteral("b")};
    const auto first = ConnectionStatus::disconnected(ConnectionFailure::unexpected(ErrorObject(list), QStringLiteral("trace")));
    // This status is built from its own ErrorObject around a second list object, so the match
    // cannot come from comparing one object with itself.
    const auto second =
        ConnectionStatus::disconnected(ConnectionFailure::unexpected(ErrorObject(QStringList(list)), QStringLiteral("trace")));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.hash(), second.hash());
    // The same error with another stack trace is a different failure, so the trace takes part in
    // the comparison.
    EXPECT_NE(first, ConnectionStatus::disconnected(ConnectionFailure::unexpected(ErrorObject(list), QStringLiteral("other"))));
    EXPECT_EQ(ConnectionStatus::disconnected(ConnectionFailure::missingWarpLicense()),
              ConnectionStatus::disconnected(ConnectionFailure::missingWarpLicense()));
    EXPECT_NE(ConnectionStatus::connected(), ConnectionStatus::connecting());
}

}  // namespace
}  // namespace zarvo

// The option repository: the document merged with a profile's override, and its failures.

#include "features/settings/data/config_option_repository.h"

#include "core/localization/translations_loader.h"
#include "core/preferences/preferences_test_support.h"
#include "features/settings/data/config_options.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using settings::ConfigOptions;

// Tests the repository that lays a profile's override text over the current option document and
// returns either the merged options or a failure. Preferences are changed through the container,
// the override goes in as text, and the result is compared with the typed document read from the
// same container. The override only shapes the returned copy, which is why tests read the
// preferences again afterwards. The last test covers the failure type alone: its text, equality
// and presentation.
class ConfigOptionRepositoryTest : public test::PreferencesTest {
protected:
    // Goes through the provider, so the repository under test is wired to the same preferences
    // that the tests change.
    std::shared_ptr<const ConfigOptionRepository> repository() {
        return container->read(configOptionRepositoryProvider);
    }
    SingboxConfigOption current() { return container->read(ConfigOptions::singboxConfigOptions); }
};

TEST_F(ConfigOptionRepositoryTest, WithoutAnObjectOverrideTheDocumentComesBackEqual) {
    // Non-default values everywhere a conversion could lose something: ranges, seconds, enumerations.
    ASSERT_TRUE(container->notifier(ConfigOptions::urlTestInterval)->update(std::chrono::seconds(90)));
    // A range with one end is easily lost on the way through JSON: it must come back as 5 with no
    // upper end, not as 5-5 or as the default.
    ASSERT_TRUE(container->notifier(ConfigOptions::tlsFragmentSleep)->update(OptionalRange{5, std::nullopt}));
    ASSERT_TRUE(container->notifier(ConfigOptions::unblockerWarpNoise)->update(OptionalRange{}));
    ASSERT_TRUE(container->notifier(ConfigOptions::extraSecurityPsiphonRegion)->update(PsiphonRegion::india));
    ASSERT_TRUE(container->notifier(ConfigOptions::remoteDnsDomainStrategy)->update(DomainStrategy::ipv6Only));
    ASSERT_TRUE(container->notifier(ConfigOptions::unblockerProfileId)->update(QStringLiteral("p-9")));
    // Text with no object in it counts as no override and is no error. The failure cases further
    // down, such as "[{}]" and "{broken", do contain a brace.
    for (const QString& text : {QString(), QStringLiteral("no object here"), QStringLiteral("{}")}) {
        const auto merged = repository()->fullOptionsOverrided(text);
        ASSERT_TRUE(merged.has_value()) << text.toStdString();
        EXPECT_EQ(*merged, current()) << text.toStdString();
    }
}

TEST_F(ConfigOptionRepositoryTest, AnOverrideChangesOnlyWhatItNames) {
    ASSERT_TRUE(container->notifier(ConfigOptions::extraSecurityWarpLicenseKey)->update(QStringLiteral("key-1")));
    ASSERT_TRUE(container->notifier(ConfigOptions::extraSecurityMode)->update(ChainMode::psiphon));
    ASSERT_TRUE(container->notifier(ConfigOptions::extraSecurityPsiphonRegion)->update(PsiphonRegion::canada));
    // The override uses the document's spelling, "extra_security", where the stored preference
    // would be "extraSecurity". The adjacent raw strings join into one JSON text, and its key
    // "unknown" is ignored.
    const auto merged = repository()->fullOptionsOverrided(QStringLiteral(
        R"({"chain-status":"extra_security","extra-security":{"mode":"warp"},"tls-tricks":{"enable-fragment":true},)"
        R"("unknown":1})"));
    ASSERT_TRUE(merged.has_value()) << merged.error().toString().toStdString();
    // Starting from the current document and changing three fields makes the comparison cover the
    // fields that must stay as well.
    auto expected = current();
    expected.chainStatus = ChainStatus::extraSecurity;
    expected.extraSecurity.mode = ChainMode::warp;
    expected.tlsTricks.enableFragment = true;
    EXPECT_EQ(*merged, expected);
    // The override's "extra-security" object holds only a mode. The key and the region survive
    // because sections are merged key by key, not replaced as a whole.
    EXPECT_EQ(merged->extraSecurity.warp.licenseKey, QStringLiteral("key-1"));
    EXPECT_EQ(merged->extraSecurity.psiphon.region, PsiphonRegion::canada);
    EXPECT_EQ(merged->tlsTricks.fragmentSize, (OptionalRange{10, 30}));
    // Nothing was written: the preferences keep their values.
    EXPECT_EQ(container->read(ConfigOptions::chainStatus), ChainStatus::off);
    EXPECT_EQ(current().chainStatus, ChainStatus::off);
}

TEST_F(ConfigOptionRepositoryTest, EachCallReadsTheDocumentOfItsMoment) {
    // The same repository object is kept for the whole test, so the new values cannot come from
    // building a fresh one.
    const auto repo = repository();
    EXPECT_EQ(repo->fullOptionsOverrided(QString())->mixedPort, 12334);
    ASSERT_TRUE(container->notifier(ConfigOptions::mixedPort)->update(2080));
    // The port follows the update from 12334 to 2080, so the repository asks for the document on
    // each call and keeps no copy.
    EXPECT_EQ(repo->fullOptionsOverrided(QString())->mixedPort, 2080);
    ASSERT_TRUE(container->notifier(ConfigOptions::unblockerMode)->update(ChainMode::warp));
    EXPECT_EQ(repo->fullOptionsOverrided(QString())->unblocker.mode, ChainMode::warp);
}

// Each row pairs an override with a part of the message it must cause. Values are not converted
// between kinds, so "2080" is no number and 1 is no boolean. A null does not remove a section but
// is refused. Nested keys are reported by their dotted path, and "austria" fails because the
// document expects a region code, not the stored name.
TEST_F(ConfigOptionRepositoryTest, BadOverridesAreTheUnexpectedFailure) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("[{}]"), QStringLiteral("must be a JSON object")},
        {QStringLiteral("{broken"), QStringLiteral("not valid JSON")},
        {QStringLiteral(R"({"mixed-port":"2080"})"), QStringLiteral("\"mixed-port\" must be a number")},
        {QStringLiteral(R"({"enable-tun":1})"), QStringLiteral("\"enable-tun\" must be a boolean")},
        {QStringLiteral(R"({"chain-status":"on"})"), QStringLiteral("\"chain-status\" holds \"on\"")},
        {QStringLiteral(R"({"tls-tricks":null})"), QStringLiteral("\"tls-tricks\" must be a JSON object")},
        {QStringLiteral(R"({"extra-security":{"psiphon":{"region":"austria"}}})"),
         QStringLiteral("\"extra-security.psiphon.region\" holds \"austria\"")},
    };
    for (const auto& [text, message] : cases) {
        const auto merged = repository()->fullOptionsOverrided(text);
        ASSERT_FALSE(merged.has_value()) << text.toStdString();
        const auto error = merged.error().unexpectedError();
        // Asserted before the error is dereferenced on the next line.
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->toString().contains(message)) << error->toString().toStdString();
        EXPECT_TRUE(merged.error().isUnexpected());
    }
    EXPECT_EQ(container->read(ConfigOptions::mixedPort), 12334);
}

TEST_F(ConfigOptionRepositoryTest, AThrowingSourceIsTheUnexpectedFailureToo) {
    // The source is passed in directly, without a container, so that it can throw. The return type
    // has to be written out, because a lambda that only throws would be deduced to return void.
    const ConfigOptionRepository repo({.currentOptions = []() -> SingboxConfigOption { throw std::runtime_error("store is gone"); }});
    // The exception must be caught inside this call and turned into a failure whose text still
    // contains the original message.
    const auto merged = repo.fullOptionsOverrided(QString());
    ASSERT_FALSE(merged.has_value());
    EXPECT_TRUE(merged.error().unexpectedError()->toString().contains(QStringLiteral("store is gone")));
}

TEST(ConfigOptionFailureTest, PresentsAsUnexpectedErrorWithValueEquality) {
    const auto tree = loadTranslations(AppLocale::en);
    ASSERT_TRUE(tree.has_value());
    // The tree is copied into the lambda. A key that is missing or leads to something other than
    // text gives an empty string, so a missing translation shows up as a failed comparison.
    const TextLookup texts = [t = *tree](const QString& key) {
        const auto value = (*t)[key];
        return value && std::holds_alternative<QString>(*value) ? std::get<QString>(*value) : QString();
    };
    const auto failure = ConfigOptionFailure::unexpected(ErrorObject(QStringLiteral("bad")), QStringLiteral("#0 main"));
    // The presentation has a title but no message, even though the failure carries the error
    // "bad". The details appear only in toString().
    EXPECT_EQ(failure.present(texts), (ErrorPair{QStringLiteral("Unexpected error"), std::nullopt}));
    EXPECT_EQ(ConfigOptionFailure::unexpected().present(texts).type, QStringLiteral("Unexpected error"));
    EXPECT_EQ(failure.toString(), QStringLiteral("ConfigOptionFailure.unexpected(error: bad, stackTrace: #0 main)"));
    EXPECT_EQ(ConfigOptionFailure::unexpected().toString(),
              QStringLiteral("ConfigOptionFailure.unexpected(error: null, stackTrace: null)"));
    // Built separately from equal parts, so equality and hash have to come from the contents and
    // not from the identity of the object.
    const auto same = ConfigOptionFailure::unexpected(ErrorObject(QStringLiteral("bad")), QStringLiteral("#0 main"));
    EXPECT_EQ(failure, same);
    EXPECT_EQ(failure.hash(), same.hash());
    EXPECT_NE(failure, ConfigOptionFailure::unexpected(ErrorObject(QStringLiteral("other")), QStringLiteral("#0 main")));
    // A failure without a stack trace differs from one that has it, so the trace takes part in the
    // comparison too.
    EXPECT_NE(failure, ConfigOptionFailure::unexpected(ErrorObject(QStringLiteral("bad"))));
    // Carried inside other failures, it keeps its markers and presentation.
    const ErrorObject carried(failure);
    EXPECT_TRUE(carried.isFailure());
    EXPECT_TRUE(carried.isUnexpected());
    EXPECT_EQ(carried.present(texts)->type, QStringLiteral("Unexpected error"));
}

}  // namespace
}  // namespace zarvo

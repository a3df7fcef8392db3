/*
 * Checks how a profile failure behaves as a value: what it shows the user, when two of them are
 * equal, and what it prints. The presentation goes through a text lookup that yields a title and
 * an optional detail, and a wrapped failure may supply its own title. Equality and hash must
 * agree, so both are tried on the same kinds of failure. The markers for expected and unexpected
 * belong to each failure itself, also when one is wrapped in another.
 */
#include "features/profile/model/profile_failure.h"
#include "profile_test_support.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// A failure of another area that presents itself with its own title.
struct OtherAreaFailure {
    // Takes its title from the lookup and gives no detail, so a table row can tell whether a
    // wrapped failure was asked to present itself.
    ErrorPair present(const TextLookup& texts) const { return {texts("errors.unexpected"), std::nullopt}; }
    bool operator==(const OtherAreaFailure&) const = default;
    QString toString() const { return "OtherAreaFailure()"; }
};

TEST(ProfileFailureTest, PresentsTitleAndDetail) {
    const TextLookup texts = test::englishLookup();
    struct Case {
        ProfileFailure failure;
        ErrorPair presented;
    };
    // The text boom never reaches the user: an unexpected failure shows only its title. An invalid
    // configuration shows its message as the detail, but when it carries another failure, that
    // one's title replaces its own.
    const Case cases[] = {
        {ProfileFailure::unexpected(), {"Unexpected error", std::nullopt}},
        {ProfileFailure::unexpected(ErrorObject(QString("boom"))), {"Unexpected error", std::nullopt}},
        {ProfileFailure::notFound(), {"Profile not found", std::nullopt}},
        {ProfileFailure::invalidConfig("core says no"), {"Invalid configs", "core says no"}},
        {ProfileFailure::invalidConfig(), {"Invalid configs", std::nullopt}},
        {ProfileFailure::invalidConfig(std::nullopt, ErrorObject(OtherAreaFailure{})), {"Unexpected error", std::nullopt}},
        {ProfileFailure::cancelByUser(),
         {"Canceled by user", "HTTP request for getting profile content canceled by user."}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.failure.present(texts), c.presented) << c.failure.toString().toStdString();
}

TEST(ProfileFailureTest, EqualityMarkersAndTextForms) {
    EXPECT_EQ(ProfileFailure::unexpected(), ProfileFailure::unexpected());
    // Both sides are built separately, so they can be equal only by the value of the error and the
    // trace.
    EXPECT_EQ(ProfileFailure::unexpected(ErrorObject(QString("a")), "trace"),
              ProfileFailure::unexpected(ErrorObject(QString("a")), "trace"));
    EXPECT_NE(ProfileFailure::unexpected(ErrorObject(QString("a"))), ProfileFailure::unexpected(ErrorObject(QString("b"))));
    EXPECT_EQ(ProfileFailure::cancelByUser(), ProfileFailure::cancelByUser());
    EXPECT_NE(ProfileFailure::invalidConfig("a"), ProfileFailure::invalidConfig("b"));

    EXPECT_TRUE(ProfileFailure::invalidConfig().isExpected());
    EXPECT_TRUE(ProfileFailure::cancelByUser().isExpected());
    // A missing profile does not count as expected, unlike an invalid configuration or a
    // cancellation.
    EXPECT_FALSE(ProfileFailure::notFound().isExpected());
    EXPECT_FALSE(ProfileFailure::unexpected().isExpected());
    EXPECT_TRUE(ProfileFailure::unexpected().isUnexpected());

    // A failure wrapped as the error of an unexpected one stays reachable and keeps its markers.
    const auto wrapped = ProfileFailure::unexpected(ErrorObject(ProfileFailure::invalidConfig("bad")));
    ASSERT_TRUE(wrapped.unexpectedError());
    // The outer failure is unexpected, yet the inner one still answers for itself. Code that cares
    // about the cause has to ask the inner error.
    EXPECT_TRUE(wrapped.unexpectedError()->isExpected());
    EXPECT_EQ(wrapped.unexpectedError()->present(test::englishLookup())->type, "Invalid configs");

    // The hash follows equality.
    EXPECT_EQ(qHash(ProfileFailure::unexpected(ErrorObject(QString("a")), "trace")),
              qHash(ProfileFailure::unexpected(ErrorObject(QString("a")), "trace")));
    EXPECT_NE(qHash(ProfileFailure::unexpected(ErrorObject(QString("a")))), qHash(ProfileFailure::unexpected(ErrorObject(QString("b")))));
    // The errors are the same and only the trace differs, so the trace has to be part of the hash.
    EXPECT_NE(qHash(ProfileFailure::unexpected(ErrorObject(QString("a")))), qHash(ProfileFailure::unexpected(ErrorObject(QString("a")), "t")));
    EXPECT_EQ(qHash(ProfileFailure::cancelByUser()), qHash(ProfileFailure::cancelByUser()));
    EXPECT_NE(qHash(ProfileFailure::notFound()), qHash(ProfileFailure::cancelByUser()));
    EXPECT_NE(qHash(ProfileFailure::invalidConfig("a")), qHash(ProfileFailure::invalidConfig("b")));

    EXPECT_EQ(ProfileFailure::notFound().toString(), "ProfileFailure.notFound()");
    // Fields without a value are printed as null and not left out.
    EXPECT_EQ(ProfileFailure::unexpected().toString(), "ProfileFailure.unexpected(error: null, stackTrace: null)");
    EXPECT_EQ(ProfileFailure::invalidConfig("m").toString(), "ProfileFailure.invalidConfig(message: m, configOptionFailure: null)");
    EXPECT_EQ(ProfileFailure::cancelByUser().toString(),
              "ProfileFailure.cancelByUser(message: HTTP request for getting profile content canceled by user.)");
}

}  // namespace

// Semantic versions: what parses, and the order of precedence that the update checks rely on.

#include "features/app_update/model/semantic_version.h"

#include <gtest/gtest.h>

namespace zarvo::test {
namespace {

TEST(SemanticVersionTest, ParsesOnlyWellFormedVersions) {
    const auto full = SemanticVersion::parse(QStringLiteral("1.20.3-beta.10+build.7"));
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->major, 1u);
    EXPECT_EQ(full->minor, 20u);
    EXPECT_EQ(full->patch, 3u);
    EXPECT_EQ(full->preRelease, (QStringList{QStringLiteral("beta"), QStringLiteral("10")}));
    EXPECT_EQ(full->build, QStringLiteral("build.7"));

    for (const char* bad : {"", "1", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.02.3", "1.2.03", "1.2.3-", "1.2.3-beta..1",
                            "1.2.3-01", "1.2.3+", "1.2.3 ", "1.2.-3", "99999999999999999999.0.0", "1.2.3-bêta"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(SemanticVersion::parse(QString::fromUtf8(bad)).has_value());
    }
}

TEST(SemanticVersionTest, OrdersByPrecedence) {
    // Each version is newer than every one before it; the last two differ only in their build.
    const char* ascending[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                               "1.0.0-beta.2", "1.0.0-beta.9",  "1.0.0-beta.10",    "1.0.0-beta.11.0",
                               "1.0.0-rc.1",   "1.0.0",         "1.0.1",            "1.9.0",
                               "1.10.0",       "2.0.0",         "10.0.0"};
    for (size_t i = 0; i < std::size(ascending); ++i) {
        for (size_t j = 0; j < std::size(ascending); ++j) {
            SCOPED_TRACE(std::string(ascending[i]) + " vs " + ascending[j]);
            const auto a = SemanticVersion::parse(QString::fromLatin1(ascending[i]));
            const auto b = SemanticVersion::parse(QString::fromLatin1(ascending[j]));
            ASSERT_TRUE(a && b);
            EXPECT_EQ(a->compare(*b), i <=> j);
            EXPECT_EQ(a->isNewerThan(*b), i > j);
        }
    }
    const auto built = SemanticVersion::parse(QStringLiteral("1.0.0+45"));
    const auto plain = SemanticVersion::parse(QStringLiteral("1.0.0"));
    ASSERT_TRUE(built && plain);
    EXPECT_EQ(built->compare(*plain), std::strong_ordering::equal);
    EXPECT_FALSE(built->isNewerThan(*plain));
}

}  // namespace
}  // namespace zarvo::test

// Merging a profile's override text into the option document's JSON form.

#include "singbox/model/profile_override.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using json = nlohmann::ordered_json;

const json options = json::parse(R"({
  "mixed-port": 12334,
  "tls-tricks": {"enable-fragment": false, "fragment-size": "10-30", "padding-size": "1-1500"},
  "chain-status": "off",
  "extra-security": {"mode": "warp", "warp": {"license-key": "k"}, "psiphon": {"region": "AUTO"}},
  "route-rule": {"rules": [{"name": "a"}, {"name": "b"}]}
})");

TEST(ProfileOverrideTest, NoObjectTextLeavesTheOptionsAsTheyAre) {
    for (const std::optional<QString>& text :
         {std::optional<QString>(), std::optional<QString>(QString()), std::optional<QString>(QStringLiteral("[1, 2]")),
          std::optional<QString>(QStringLiteral("not json"))}) {
        const auto merged = applyProfileOverride(options, text);
        ASSERT_TRUE(merged.has_value());
        EXPECT_EQ(merged->dump(), options.dump());
    }
}

TEST(ProfileOverrideTest, MergesNestedObjectsAndKeepsSiblingsAndOrder) {
    struct Case {
        const char* overrideText;
        const char* expected;
    };
    const Case cases[] = {
        // Only "enable-fragment": the other TLS tricks stay, in their places.
        {R"({"tls-tricks": {"enable-fragment": true}})",
         R"({"mixed-port":12334,"tls-tricks":{"enable-fragment":true,"fragment-size":"10-30","padding-size":"1-1500"},"chain-status":"off","extra-security":{"mode":"warp","warp":{"license-key":"k"},"psiphon":{"region":"AUTO"}},"route-rule":{"rules":[{"name":"a"},{"name":"b"}]}})"},
        // Chain on with Psiphon: the key and the region of the layer stay.
        {R"({"chain-status": "extra_security", "extra-security": {"mode": "psiphon"}})",
         R"({"mixed-port":12334,"tls-tricks":{"enable-fragment":false,"fragment-size":"10-30","padding-size":"1-1500"},"chain-status":"extra_security","extra-security":{"mode":"psiphon","warp":{"license-key":"k"},"psiphon":{"region":"AUTO"}},"route-rule":{"rules":[{"name":"a"},{"name":"b"}]}})"},
        // Lists are replaced whole, null sets null, new keys come last, a scalar replaces an object.
        {R"({"route-rule": {"rules": [{"name": "c"}]}, "mixed-port": null, "new-key": [1], "tls-tricks": 5})",
         R"({"mixed-port":null,"tls-tricks":5,"chain-status":"off","extra-security":{"mode":"warp","warp":{"license-key":"k"},"psiphon":{"region":"AUTO"}},"route-rule":{"rules":[{"name":"c"}]},"new-key":[1]})"},
        // An object replaces a scalar; an empty override changes nothing.
        {R"({"chain-status": {"a": 1}})",
         R"({"mixed-port":12334,"tls-tricks":{"enable-fragment":false,"fragment-size":"10-30","padding-size":"1-1500"},"chain-status":{"a":1},"extra-security":{"mode":"warp","warp":{"license-key":"k"},"psiphon":{"region":"AUTO"}},"route-rule":{"rules":[{"name":"a"},{"name":"b"}]}})"},
        {"{}", nullptr},
    };
    for (const auto& c : cases) {
        const auto merged = applyProfileOverride(options, QString::fromUtf8(c.overrideText));
        ASSERT_TRUE(merged.has_value()) << c.overrideText;
        EXPECT_EQ(merged->dump(), c.expected ? std::string(c.expected) : options.dump()) << c.overrideText;
    }
}

TEST(ProfileOverrideTest, ATextWithABraceThatIsNoObjectFails) {
    for (const char* text : {"{", "[{}]", "{\"a\": }", "\"{\"", "{} {}"}) {
        const auto merged = applyProfileOverride(options, QString::fromUtf8(text));
        EXPECT_FALSE(merged.has_value()) << text;
    }
}

}  // namespace
}  // namespace zarvo

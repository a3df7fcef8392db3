/*
 * Checks the conversions of routing rules between three forms: protobuf binary, JSON keyed by
 * field numbers and JSON keyed by proto field names. Most tests build a config::Rule, wrap it in a
 * RouteRule where a list is needed, and compare the encoded text literally, so key order and
 * spacing count too. The binary and field-number forms are also read back, and the reading tests
 * draw the line between input that is tolerated and input that yields an error. Enumeration values
 * outside the known range get special attention, since their treatment depends on the form and on
 * whether the field is a list.
 */
#include "tavrikcore/route_rule/field_number_json.h"
#include "tavrikcore/route_rule/route_rule_codec.h"

#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <functional>

namespace zarvo {
namespace {

namespace codec = route_rule_codec;

config::Rule bypassAdsRule() {
    config::Rule rule;
    rule.set_list_order(2);
    rule.set_enabled(true);
    rule.set_name("Bypass ads");
    rule.set_outbound(config::direct);
    rule.add_domain_suffix("example.com");
    return rule;
}

// Copies the rules in the given order; that order is the order of the encoded list, whatever their
// list_order values are.
config::RouteRule routeRuleOf(std::initializer_list<config::Rule> rules) {
    config::RouteRule routeRule;
    for (const auto& rule : rules) *routeRule.add_rules() = rule;
    return routeRule;
}

TEST(RouteRuleCodec, ExampleRuleInAllThreeForms) {
    const auto routeRule = routeRuleOf({bypassAdsRule()});

    // Field 16 no longer fits a one-byte tag: 16 * 8 + 2 = 130, written as the varint 82 01. The
    // 0b after it is the length of "example.com".
    const QByteArray expectedRule = QByteArray::fromHex("0802" "1001" "1a0a") + "Bypass ads" +
                                    QByteArray::fromHex("2001" "82010b") + "example.com";
    // 0a is field 1 with a length, and 20 is 32 bytes: 2 + 2 + 2 + 10 for the first three fields,
    // 2 for the outbound, 3 + 11 for the suffix.
    EXPECT_EQ(codec::toBuffer(routeRule).toHex(), (QByteArray::fromHex("0a20") + expectedRule).toHex());

    EXPECT_EQ(codec::toFieldNumberJson(routeRule),
              R"({"1":[{"1":2,"2":true,"3":"Bypass ads","4":1,"16":["example.com"]}]})");

    EXPECT_EQ(codec::toProto3Json(routeRule).dump(),
              R"({"rules":[{"list_order":2,"enabled":true,"name":"Bypass ads","outbound":"direct",)"
              R"("domain_suffix":["example.com"]}]})");

    // Each form reads back to the same message.
    EXPECT_EQ(codec::fromBuffer(codec::toBuffer(routeRule))->SerializeAsString(), routeRule.SerializeAsString());
    EXPECT_EQ(codec::routeRuleFromJson(codec::toFieldNumberJson(routeRule))->SerializeAsString(),
              routeRule.SerializeAsString());
}

TEST(RouteRuleCodec, ValuesSetToTheirDefaultAreStillWritten) {
    config::Rule rule;
    // These fields track presence, so a zero that was set differs from one that was not. A writer
    // testing for non-zero values instead of has_ would drop "1":0 here and "enabled":false below.
    rule.set_list_order(0);
    rule.set_enabled(true);
    rule.set_name("Bypass LAN");
    rule.add_rule_set("geosite-private");
    rule.add_rule_set("geoip-private");
    EXPECT_EQ(codec::toFieldNumberJson(routeRuleOf({rule})),
              R"({"1":[{"1":0,"2":true,"3":"Bypass LAN","5":["geosite-private","geoip-private"]}]})");

    rule.set_enabled(false);
    EXPECT_EQ(codec::toProto3Json(rule).dump(),
              R"({"list_order":0,"enabled":false,"name":"Bypass LAN","rule_set":["geosite-private","geoip-private"]})");
}

TEST(RouteRuleCodec, UnsetChoicesAreLeftOutAndReadAsTheFirstValue) {
    config::Rule rule;
    rule.set_name("n");
    EXPECT_EQ(codec::toFieldNumberJson(rule), R"({"3":"n"})");
    EXPECT_EQ(codec::toProto3Json(rule).dump(), R"({"name":"n"})");
    const auto back = codec::fromBuffer(codec::toBuffer(routeRuleOf({rule})));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->rules(0).outbound(), config::proxy);
    EXPECT_EQ(back->rules(0).network(), config::all);
    // Reading a default does not make the field present, so the missing choice stays missing when
    // the rule is encoded again.
    EXPECT_FALSE(back->rules(0).has_outbound());
}

TEST(RouteRuleCodec, ProtocolsArePackedNamedAndNumbered) {
    config::Rule rule;
    rule.add_protocol(config::tls);
    rule.add_protocol(config::quic);
    // 62 is field 12 with a length, 02 the payload size, then one byte for each value: tls is 0
    // and quic is 2.
    EXPECT_EQ(QByteArray::fromStdString(rule.SerializeAsString()).toHex(), "62020002");
    EXPECT_EQ(codec::toProto3Json(rule).dump(), R"({"protocol":["tls","quic"]})");
    EXPECT_EQ(codec::toFieldNumberJson(rule), R"({"12":[0,2]})");

    // Unpacked values, as an older writer may send them, read the same.
    config::RouteRule unpacked;
    // The rule takes 4 bytes, with the tag 60 (field 12, varint) repeated before each value. The
    // explicit size 6 is needed because the last byte is zero and would otherwise end the string.
    ASSERT_TRUE(unpacked.ParseFromString(std::string("\x0a\x04\x60\x02\x60\x00", 6)));
    ASSERT_EQ(unpacked.rules(0).protocol_size(), 2);
    EXPECT_EQ(unpacked.rules(0).protocol(0), config::quic);
    EXPECT_EQ(unpacked.rules(0).protocol(1), config::tls);
}

TEST(RouteRuleCodec, EmptyListIsEmptyInEveryForm) {
    const config::RouteRule empty;
    EXPECT_TRUE(codec::toBuffer(empty).isEmpty());
    EXPECT_EQ(codec::toProto3Json(empty).dump(), "{}");
    EXPECT_EQ(codec::toFieldNumberJson(empty), "{}");
    // Zero bytes are a valid message without fields, so this is a success with no rules and not an
    // error.
    EXPECT_EQ(codec::fromBuffer(QByteArray())->rules_size(), 0);
}

TEST(RouteRuleCodec, TextsAreEscapedOnlyWhereJsonRequires) {
    config::Rule rule;
    rule.set_name("Ключ \"q\" \\ \n\x01 日本");
    const auto text = codec::toFieldNumberJson(rule);
    // Quotes, backslashes and control characters must be escaped in JSON; Cyrillic and Japanese
    // letters stay as plain UTF-8.
    EXPECT_EQ(text, "{\"3\":\"Ключ \\\"q\\\" \\\\ \\n\\u0001 日本\"}");
    EXPECT_EQ(codec::ruleFromJson(text)->name(), rule.name());
}

// The document's rule list is written field by field; it must stay the text the protocol's own
// JSON printer gives, for every field, for values the enumerations do not know and for texts that
// need escaping.
TEST(RouteRuleCodec, Proto3JsonIsWhatTheProtocolPrinterWrites) {
    // Without preserve_proto_field_names the printer would write listOrder for list_order. Parsing
    // its text and dumping it again evens out spacing and escapes, while ordered_json keeps the
    // key order, so order is still compared.
    const auto printed = [](const google::protobuf::Message& message) {
        google::protobuf::util::JsonPrintOptions options;
        options.preserve_proto_field_names = true;
        std::string text;
        EXPECT_TRUE(google::protobuf::util::MessageToJsonString(message, &text, options).ok());
        return nlohmann::ordered_json::parse(text).dump();
    };
    config::Rule full;
    // Above 2147483647, so a writer that goes through a signed 32-bit number would print a
    // negative value.
    full.set_list_order(4'000'000'000u);
    full.set_enabled(false);
    full.set_name("Ключ \"q\" \n 日本");
    full.set_outbound(config::direct_with_fragment);
    full.set_network(config::udp);
    // Two values for each list, so that a writer keeping only one of them, or swapping them, is
    // noticed.
    const auto fillTexts = [](google::protobuf::RepeatedPtrField<std::string>* list, const char* stem) {
        list->Add(std::string(stem) + "-1");
        list->Add(std::string(stem) + "-2");
    };
    for (auto* list : {full.mutable_rule_set(), full.mutable_package_name(), full.mutable_process_name(),
                       full.mutable_process_path(), full.mutable_port_range(), full.mutable_source_port_range(),
                       full.mutable_ip_cidr(), full.mutable_source_ip_cidr(), full.mutable_domain(),
                       full.mutable_domain_suffix(), full.mutable_domain_keyword(), full.mutable_domain_regex()})
        fillTexts(list, "v");
    full.add_protocol(config::bittorrent);
    full.add_protocol(config::tls);

    config::Rule unknown;
    // Proto3 enumerations are open and keep numbers they have no name for; the protocol's printer
    // then writes the bare number.
    unknown.set_outbound(static_cast<config::Outbound>(9));
    unknown.set_network(static_cast<config::Network>(7));
    unknown.add_protocol(static_cast<config::Protocol>(6));

    config::Rule defaults;
    defaults.set_list_order(0);
    defaults.set_outbound(config::proxy);
    defaults.set_network(config::all);

    // The empty rule at the end covers the case where nothing is present and the object has no
    // keys.
    for (const auto& rule : {full, unknown, defaults, config::Rule()}) {
        SCOPED_TRACE(rule.ShortDebugString());
        EXPECT_EQ(codec::toProto3Json(rule).dump(), printed(rule));
    }
    const auto list = routeRuleOf({full, unknown, defaults, config::Rule()});
    EXPECT_EQ(codec::toProto3Json(list).dump(), printed(list));
    // A plain vector of rules must give the same document as a RouteRule holding them, including
    // the outer "rules" key.
    EXPECT_EQ(codec::toProto3Json(std::vector<config::Rule>{full, defaults}).dump(), printed(routeRuleOf({full, defaults})));
}

TEST(RouteRuleCodec, ProtocolValueOf) {
    for (int n = 0; n <= 5; ++n) EXPECT_EQ(codec::protocolValueOf(n), static_cast<config::Protocol>(n));
    // 6 and -1 are the nearest numbers outside the known 0 to 5 on either side.
    EXPECT_EQ(codec::protocolValueOf(6), std::nullopt);
    EXPECT_EQ(codec::protocolValueOf(-1), std::nullopt);
}

TEST(RouteRuleCodec, MalformedBinaryIsRefused) {
    const auto valid = codec::toBuffer(routeRuleOf({bypassAdsRule()}));
    // The whole buffer has 34 bytes. With 3 cut off, the header still announces 32 bytes of rule
    // but only 29 follow.
    EXPECT_FALSE(codec::fromBuffer(valid.left(valid.size() - 3)).has_value());           // truncated
    EXPECT_FALSE(codec::fromBuffer(QByteArray::fromHex("0aff")).has_value());             // length past the end
    // 0f is field 1 with wire type 7, which protobuf does not define.
    EXPECT_FALSE(codec::fromBuffer(QByteArray::fromHex("0f")).has_value());               // invalid wire type
}

// Field-number JSON reading: what is accepted, with what result.
struct LenientCase {
    // Serves as the input and also as the label printed when a case fails.
    const char* json;
    std::function<bool(const config::Rule&)> check;
};

TEST(RouteRuleCodec, FieldNumberJsonLeniency) {
    // Unknown field numbers are skipped, even one too large for 32 bits, and numbers and booleans
    // may come as strings. An unknown number in a single choice leaves the field unset, whereas
    // inside the protocol list it becomes tls, so [0,9,"2"] still gives three entries.
    const std::vector<LenientCase> cases = {
        {R"({"99":"anything"})", [](const config::Rule& r) { return r.ByteSizeLong() == 0; }},
        {R"({"123456789012":1})", [](const config::Rule& r) { return r.ByteSizeLong() == 0; }},
        {R"({"1":"3"})", [](const config::Rule& r) { return r.list_order() == 3; }},
        {R"({"1":4294967295})", [](const config::Rule& r) { return r.list_order() == 4294967295u; }},
        {R"({"4":"2"})", [](const config::Rule& r) { return r.outbound() == config::direct_with_fragment; }},
        {R"({"9":2})", [](const config::Rule& r) { return r.network() == config::udp; }},
        {R"({"2":"true"})", [](const config::Rule& r) { return r.has_enabled() && r.enabled(); }},
        {R"({"2":"false"})", [](const config::Rule& r) { return r.has_enabled() && !r.enabled(); }},
        {R"({"2":1})", [](const config::Rule& r) { return r.enabled(); }},
        {R"({"2":0})", [](const config::Rule& r) { return r.has_enabled() && !r.enabled(); }},
        {R"({"4":9})", [](const config::Rule& r) { return !r.has_outbound(); }},
        {R"({"9":-1})", [](const config::Rule& r) { return !r.has_network(); }},
        {R"({"12":[0,9,"2"]})",
         [](const config::Rule& r) {
             return r.protocol_size() == 3 && r.protocol(0) == config::tls && r.protocol(1) == config::tls &&
                    r.protocol(2) == config::quic;
         }},
        {R"({"5":[],"15":["a.com"]})", [](const config::Rule& r) { return r.rule_set_size() == 0 && r.domain(0) == "a.com"; }},
    };
    for (const auto& c : cases) {
        const auto rule = codec::ruleFromJson(c.json);
        // Stops here on a refusal, because the check below dereferences the result.
        ASSERT_TRUE(rule.has_value()) << c.json << ": " << rule.error().toStdString();
        EXPECT_TRUE(c.check(*rule)) << c.json;
    }
}

TEST(RouteRuleCodec, FieldNumberJsonRefusals) {
    // Many of these sit right beside an accepted form: "3" is read as a number but "abc" is not, 0
    // and 1 are booleans but 2 is not, and 4294967296 is one more than the largest list_order. A
    // key must be a non-negative number, even though unknown numbers are ignored.
    const std::vector<const char*> rules = {
        "not json",  "[]",           R"("text")",      R"({"x":1})",       R"({"-1":1})",     R"({"3":null})",
        R"({"5":"a"})", R"({"5":[1]})", R"({"1":"abc"})", R"({"1":-1})",   R"({"1":1.5})",    R"({"1":4294967296})",
        R"({"2":"yes"})", R"({"2":2})", R"({"3":5})",      R"({"4":"x"})",  R"({"12":["x"]})", R"({"12":3})",
    };
    for (const char* json : rules) EXPECT_FALSE(codec::ruleFromJson(json).has_value()) << json;

    // Field 1 must be an array of objects, and one bad rule refuses the whole list rather than
    // being left out.
    const std::vector<const char*> routeRules = {R"({"1":{}})", R"({"1":[5]})", R"({"1":[{"3":[]}]})", R"({"1":[null]})"};
    for (const char* json : routeRules) EXPECT_FALSE(codec::routeRuleFromJson(json).has_value()) << json;
}

TEST(RouteRuleCodec, MergingReplacesSingleFieldsAndAppendsToLists) {
    config::Rule rule;
    rule.set_name("a");
    rule.add_domain("x.com");
    // Merges into the rule already filled above instead of a fresh one, following protobuf's own
    // merge rules.
    ASSERT_TRUE(field_number_json::mergeText(R"({"3":"b","15":["y.com"]})", rule).has_value());
    EXPECT_EQ(rule.name(), "b");
    ASSERT_EQ(rule.domain_size(), 2);
    EXPECT_EQ(rule.domain(1), "y.com");

    const auto routeRule = codec::routeRuleFromJson(R"({"1":[{"3":"first"},{"3":"second"}]})");
    ASSERT_TRUE(routeRule.has_value());
    // Rules are list entries as well: the second object adds a rule and does not overwrite the
    // name of the first.
    ASSERT_EQ(routeRule->rules_size(), 2);
    EXPECT_EQ(routeRule->rules(1).name(), "second");
}

}  // namespace
}  // namespace zarvo

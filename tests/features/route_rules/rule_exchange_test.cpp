// The rule list's exchange forms (link payload and JSON file) and the store's exchange operations.

#include "features/route_rules/data/rule_exchange.h"
#include "features/route_rules/route_rules_test_env.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace zarvo {
namespace {

using test::RouteRulesTest;

// The keys are field numbers of the messages: the outer 1 is the list of rules, and inside a rule
// 1 is the order, 2 the enabled flag and 3 the name. The text is compared byte for byte, so
// spacing and key order count.
const char* const kExample = R"({"1":[{"1":0,"2":true,"3":"Bypass LAN","5":["geosite-private","geoip-private"]}]})";

// Goes through the reader, so the tests that build on it also depend on rulesFromFile. The rule is
// returned as a copy because the parsed list is a temporary.
config::Rule bypassLan() { return rule_exchange::rulesFromFile(QByteArray(kExample))->front(); }

TEST(RuleExchangeTest, WritesTheCompactFieldNumberFormAndTheDoublyEncodedLink) {
    EXPECT_EQ(rule_exchange::fieldNumberText({bypassLan()}), kExample);
    // An empty list leaves its key out: the text is {} and not {"1":[]}.
    EXPECT_EQ(rule_exchange::fileBytes({}), QByteArray("{}"));
    // The payload is the base64 of the JSON string literal of that text.
    const QByteArray literal = QByteArray::fromBase64(rule_exchange::payloadOf({bypassLan()}).toLatin1());
    EXPECT_EQ(literal, QByteArray(R"("{\"1\":[{\"1\":0,\"2\":true,\"3\":\"Bypass LAN\",\"5\":[\"geosite-private\",\"geoip-private\"]}]}")"));
    // Even an empty list has a payload, the four bytes of the quoted {}, so it can be told from a
    // link that carries nothing.
    EXPECT_EQ(QByteArray::fromBase64(rule_exchange::payloadOf({}).toLatin1()), QByteArray(R"("{}")"));
}

TEST(RuleExchangeTest, PayloadsWithPlusAndNonAsciiNamesComeBackThroughLinks) {
    // Names whose base64 holds "+" and "/" (and a padding "=").
    for (const char* name : {"Обход ЛВС", "بای‌پس", "~~~>>>??", "日本語のルール"}) {
        config::Rule rule = bypassLan();
        rule.set_name(name);
        // An enum value and a repeated enum are added so that the round trip covers more than
        // texts and flags.
        rule.set_outbound(config::block);
        rule.add_protocol(config::quic);
        const QString link = rule_exchange::linkOf({rule});
        EXPECT_TRUE(link.startsWith(QStringLiteral("tavrik:///settings/routing-options?routeRule=")));
        // A query decoder may read "+" as a space, so the link must carry it percent-encoded, as
        // %2B; payloadOfLink turns it back.
        EXPECT_FALSE(link.contains(u'+'));
        const auto payload = rule_exchange::payloadOfLink(link);
        ASSERT_TRUE(payload.has_value());
        const auto back = rule_exchange::rulesFromPayload(*payload);
        ASSERT_TRUE(back.has_value()) << back.error().toStdString();
        ASSERT_EQ(back->size(), 1u);
        // Compares the rules by content, so a field lost or changed on the way shows up even
        // though the payload was readable.
        EXPECT_TRUE(sameRule(back->front(), rule)) << name;
        // A link written without percent-encoding still imports: "+" is kept as it is.
        const QString raw = QStringLiteral("tavrik:///settings/routing-options?routeRule=") + rule_exchange::payloadOf({rule});
        const auto rawBack = rule_exchange::rulesFromPayload(*rule_exchange::payloadOfLink(raw));
        ASSERT_TRUE(rawBack.has_value()) << name;
        EXPECT_TRUE(sameRule(rawBack->front(), rule));
        // So does one whose "+" a form decoder made a space.
        QString spaced = rule_exchange::payloadOf({rule});
        // A payload without "+" is left as it was, and the check below then repeats the plain
        // case.
        spaced.replace(u'+', u' ');
        EXPECT_TRUE(rule_exchange::rulesFromPayload(spaced).has_value()) << name;
    }
}

TEST(RuleExchangeTest, ReadsLenientlyWhereTheFormAllowsAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
        const char* expected;  // the rules written back, when read
    };
    // Numbers and flags may come as text: "2" is read as 2 and "true" as true, while 1 and 0 also
    // serve as flags. Unknown keys such as 99 or the outer 7 are dropped. An unknown choice is
    // treated by place: alone it leaves the field unset, but in a list it keeps its position, so
    // [2,"9",7] becomes [2,0,0]. An order of -1 is refused because orders are unsigned.
    const std::vector<Case> cases{
        {R"({"1":[{"1":"2","2":"true","4":"3","9":"1"}]})", true, R"({"1":[{"1":2,"2":true,"4":3,"9":1}]})"},
        {R"({"1":[{"2":1}]})", true, R"({"1":[{"2":true}]})"},
        {R"({"1":[{"2":0}]})", true, R"({"1":[{"2":false}]})"},
        {R"({"1":[{"3":"x","99":"ignored"}],"7":1})", true, R"({"1":[{"3":"x"}]})"},
        {R"({"1":[{"4":9}]})", true, R"({"1":[{}]})"},           // unknown choice: left unset
        {R"({"1":[{"12":[2,"9",7]}]})", true, R"({"1":[{"12":[2,0,0]}]})"},  // unknown protocols read as TLS
        {R"({})", true, R"({})"},
        {R"({"rules":[]})", false, ""},                         // a key that is not a number
        {R"({"1":[{"5":"one"}]})", false, ""},                  // a text where a list is due
        {R"({"1":[{"3":null}]})", false, ""},
        {R"({"1":[{"1":"first"}]})", false, ""},
        {R"({"1":[{"1":-1}]})", false, ""},
        {R"("{}")", false, ""},                                  // a string literal in a file
        {R"([1,2])", false, ""},
        {"not json", false, ""},
    };
    for (const auto& c : cases) {
        const auto rules = rule_exchange::rulesFromFile(QByteArray(c.text));
        EXPECT_EQ(rules.has_value(), c.ok) << c.text;
        // A case that was read although it should be refused has already failed above and has no
        // expected text to compare with.
        if (rules && c.ok) {
            EXPECT_EQ(rule_exchange::fieldNumberText(*rules), c.expected) << c.text;
        }
    }
    // A payload must be a string literal, not the object itself.
    EXPECT_FALSE(rule_exchange::rulesFromPayload(QString::fromLatin1(QByteArray(R"({"1":[]})").toBase64())).has_value());
    EXPECT_FALSE(rule_exchange::rulesFromPayload(QStringLiteral("%%%")).has_value());
    // No parameter gives no value at all, which the import can tell from a payload that is present
    // but unreadable.
    EXPECT_EQ(rule_exchange::payloadOfLink(QStringLiteral("https://example.com/?a=1")), std::nullopt);
    // The scheme and path are not checked; the parameter is found by name among others, and %2B
    // comes back as "+".
    EXPECT_EQ(rule_exchange::payloadOfLink(QStringLiteral("whatever:/x?a=1&routeRule=abc%2B")), QStringLiteral("abc+"));
}

// ---- the store's operations ---------------------------------------------------------------------

class RuleExchangeOpsTest : public RouteRulesTest {
protected:
    // A task that does not end in time counts as false, so asserting true covers both that it
    // ended and that it succeeded.
    bool awaitBool(QCoro::Task<bool> task) { return test::awaitTask(std::move(task)).value_or(false); }
    // Fills memory and file through the notifier with orders 0, 1 and 2: a complete rule, a
    // disabled one whose name has a "+" and non-ASCII letters, and one with nothing but its order.
    void seed() {
        config::Rule off = bypassLan();
        off.set_list_order(1);
        off.set_enabled(false);
        off.set_name("Выкл + off");
        config::Rule bare;  // unset fields stay unset
        bare.set_list_order(2);
        ASSERT_TRUE(rules()->replaceAll({bypassLan(), off, bare}));
    }
};

TEST_F(RuleExchangeOpsTest, ClipboardRoundTripReplacesTheListExactly) {
    seed();
    const auto before = list();
    ASSERT_TRUE(awaitBool(rules()->exportJsonToClipboard()));
    EXPECT_EQ(toasts->successes.last(), QStringLiteral("Added to clipboard successfully"));
    ASSERT_TRUE(clipboard->content.has_value());

    // Emptied in between, so the rules found afterwards can have come only from the clipboard.
    ASSERT_TRUE(rules()->replaceAll({}));
    ASSERT_TRUE(awaitBool(rules()->importRulesFromClipboard()));
    EXPECT_EQ(toasts->successes.last(), QStringLiteral("Imported successfully"));
    EXPECT_EQ(RuleList{list()}, RuleList{before});
    // The import must reach the file as well as the list in memory.
    EXPECT_EQ(RuleList{onDisk()}, RuleList{before});

    // An empty list goes out and comes back as a zero-byte file.
    ASSERT_TRUE(rules()->replaceAll({}));
    ASSERT_TRUE(awaitBool(rules()->exportJsonToClipboard()));
    // Seeded after the export, so that the empty import has three rules to clear.
    seed();
    ASSERT_TRUE(awaitBool(rules()->importRulesFromClipboard()));
    EXPECT_TRUE(list().empty());
    // A protobuf message with no fields set serializes to no bytes at all.
    EXPECT_EQ(QFileInfo(ruleFile()).size(), 0);
}

TEST_F(RuleExchangeOpsTest, ClipboardImportWithoutAParameterOrWithBadDataReports) {
    seed();
    clipboard->content = QStringLiteral("https://example.com/?other=1");
    EXPECT_FALSE(awaitBool(rules()->importRulesFromClipboard()));
    // Neither a link without the parameter nor a clipboard without text counts as an error: the
    // import gives false and shows no error notice.
    clipboard->content.reset();
    EXPECT_FALSE(awaitBool(rules()->importRulesFromClipboard()));
    EXPECT_TRUE(toasts->errors.isEmpty());
    EXPECT_EQ(list().size(), 3u);

    // An object where a string literal is due.
    clipboard->content = QStringLiteral("x://y?routeRule=") + QString::fromLatin1(QByteArray(R"({"1":[]})").toBase64());
    EXPECT_FALSE(awaitBool(rules()->importRulesFromClipboard()));
    EXPECT_EQ(toasts->errors, QStringList{QStringLiteral("Failed to import")});
    EXPECT_TRUE(logs.contains(QStringLiteral("RulesNotifier"), QStringLiteral("error importing route rules from clipboard")));
    // The payload is checked before anything is replaced, so the three rules stay.
    EXPECT_EQ(list().size(), 3u);

    // Rules with orders 2, 0, 1 come in sorted, their orders kept.
    config::Rule a, b, c;
    a.set_list_order(2);
    b.set_list_order(0);
    c.set_list_order(1);
    clipboard->content = QStringLiteral("anything:/at/all?routeRule=") + rule_exchange::payloadOf({a, b, c});
    ASSERT_TRUE(awaitBool(rules()->importRulesFromClipboard()));
    // The names are unset, so nothing follows the colon; what is compared is the orders in their
    // sequence.
    EXPECT_EQ(names(list()), (QStringList{QStringLiteral("0:"), QStringLiteral("1:"), QStringLiteral("2:")}));

    // A refusal by the clipboard is reported as content that is too large. It is an info notice
    // and not an error, as it points to the file export.
    clipboard->refuse = true;
    EXPECT_FALSE(awaitBool(rules()->exportJsonToClipboard()));
    EXPECT_EQ(toasts->infos, QStringList{QStringLiteral("Content too large. Use export file instead")});
}

TEST_F(RuleExchangeOpsTest, FileRoundTripAndTheJsonExtensionRule) {
    seed();
    const auto before = list();
    // The extension has to be .json in lower case: another case, another extension or none gives
    // false and leaves no file behind.
    for (const QString& name : {QStringLiteral("rules.JSON"), QStringLiteral("rules.txt"), QStringLiteral("rules")}) {
        picker->savePath = home.file(name);
        EXPECT_FALSE(awaitBool(rules()->saveRulesAsJsonFile())) << name.toStdString();
        EXPECT_FALSE(QFile::exists(home.file(name)));
    }
    // No path stands for a picker closed without a choice. Like the refused names, it ends without
    // a success or error notice.
    picker->savePath.reset();
    EXPECT_FALSE(awaitBool(rules()->saveRulesAsJsonFile()));
    EXPECT_TRUE(toasts->successes.isEmpty());
    EXPECT_TRUE(toasts->errors.isEmpty());

    const QString path = home.file(QStringLiteral("deep/er/rules.json"));
    picker->savePath = path;
    ASSERT_TRUE(awaitBool(rules()->saveRulesAsJsonFile()));
    EXPECT_EQ(toasts->successes.last(), QStringLiteral("JSON file created successfully"));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file holds the plain JSON object, without the string literal and base64 that links use.
    EXPECT_EQ(written.readAll(), rule_exchange::fileBytes(before));
    EXPECT_EQ(written.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0) << "an export is its user's only";

    ASSERT_TRUE(rules()->replaceAll({}));
    picker->openPath = home.file(QStringLiteral("missing.json"));
    // The picked file does not exist; the import gives false, and the next one still works.
    EXPECT_FALSE(awaitBool(rules()->importRulesFromJsonFile()));
    picker->openPath = path;
    ASSERT_TRUE(awaitBool(rules()->importRulesFromJsonFile()));
    EXPECT_EQ(RuleList{list()}, RuleList{before});

    // A file holding a string literal is refused.
    QFile literal(home.file(QStringLiteral("literal.json")));
    ASSERT_TRUE(literal.open(QIODevice::WriteOnly));
    // This is what a link's payload decodes to. The two forms are not interchangeable: files take
    // the object, links take the literal.
    literal.write(R"("{}")");
    literal.close();
    picker->openPath = literal.fileName();
    EXPECT_FALSE(awaitBool(rules()->importRulesFromJsonFile()));
    // One entry in all: the literal caused it, and the missing file before it raised no error
    // notice.
    EXPECT_EQ(toasts->errors, QStringList{QStringLiteral("Failed to import")});
    EXPECT_EQ(RuleList{list()}, RuleList{before});
}

TEST_F(RuleExchangeOpsTest, ALinkImportAsksFirst) {
    seed();
    config::Rule only;
    only.set_name("from a link");
    const QString payload = rule_exchange::payloadOf({only});
    // One answer for each of the next two imports: the first is declined, the second accepted.
    confirmations->answers = {false, true};
    EXPECT_FALSE(awaitBool(rules()->importRulesFromDeepLink(payload)));
    EXPECT_EQ(confirmations->calls, QStringList{QStringLiteral("showConfirmation")});
    EXPECT_EQ(list().size(), 3u);
    // Declining is a normal outcome, so it brings no notice of either kind.
    EXPECT_TRUE(toasts->successes.isEmpty() && toasts->errors.isEmpty());

    ASSERT_TRUE(awaitBool(rules()->importRulesFromDeepLink(payload)));
    // The accepted link replaces the three rules; it does not add to them.
    ASSERT_EQ(list().size(), 1u);
    EXPECT_EQ(list()[0].name(), "from a link");
    confirmations->answers = {true};
    EXPECT_FALSE(awaitBool(rules()->importRulesFromDeepLink(QStringLiteral("not base64!"))));
    EXPECT_TRUE(logs.contains(QStringLiteral("RulesNotifier"), QStringLiteral("error importing route rules from deep link")));
}

TEST_F(RuleExchangeOpsTest, AnImportWhoseWriteFailsIsToldAndLoggedOnce) {
    config::Rule only;
    only.set_name("imported");
    const QString payload = rule_exchange::payloadOf({only});
    const QString json = home.file(QStringLiteral("rules.json"));
    {
        // The scope destroys the file object, which closes and flushes it before an import reads
        // the path.
        QFile file(json);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(rule_exchange::fileBytes({only}));
    }
    // Held as functions because a QCoro::Task starts when it is made: tasks built here would run
    // before the write is blocked. Each one also sets up its own source just before it starts.
    const std::vector<std::pair<const char*, std::function<QCoro::Task<bool>()>>> imports{
        {"clipboard",
         [&] {
             clipboard->content = QStringLiteral("x://y?routeRule=") + payload;
             return rules()->importRulesFromClipboard();
         }},
        {"file",
         [&] {
             picker->openPath = json;
             return rules()->importRulesFromJsonFile();
         }},
        {"link",
         [&] {
             confirmations->answers = {true};
             return rules()->importRulesFromDeepLink(payload);
         }},
    };
    // Seeded while the rule file can still be written, so there are three rules to keep when the
    // imports fail.
    seed();
    // A folder where the file should be: the atomic write cannot replace it.
    ASSERT_TRUE(QFile::remove(ruleFile()));
    // A folder cannot be made where a file of that name exists, so the seeded rule file has to be
    // gone by now.
    ASSERT_TRUE(QDir().mkpath(ruleFile()));
    for (const auto& [name, import] : imports) {
        SCOPED_TRACE(name);
        // Notices and logs are cleared on each pass, so the counts below belong to one import.
        toasts->errors.clear();
        toasts->successes.clear();
        logs.clear();
        EXPECT_FALSE(awaitBool(import()));
        // The wording differs from "Failed to import" because the data was read well and the
        // saving failed.
        EXPECT_EQ(toasts->errors, QStringList{QStringLiteral("Failed to save rules")});
        EXPECT_TRUE(toasts->successes.isEmpty());
        // Counts the notifier's own warnings, so a failure logged once by the write and again by
        // the import would give 2.
        const auto warnings = std::ranges::count_if(logs.records(), [](const log::LogRecord& r) {
            return r.level == log::Level::Warning && r.loggerName == QStringLiteral("RulesNotifier");
        });
        EXPECT_EQ(warnings, 1);
        // The list in memory keeps the seeded rules when the write fails, and does not show
        // imported ones that were never stored.
        EXPECT_EQ(list().size(), 3u);
    }
}

}  // namespace
}  // namespace zarvo

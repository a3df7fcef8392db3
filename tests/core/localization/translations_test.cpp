// The English tree: typed access, lookup by dotted key, linked, parameterised, plural and rich texts.

#include "core/localization/text_test_support.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using test::textOf;

std::shared_ptr<const Translations> english() { return test::loadTree(AppLocale::en); }

TEST(TranslationsTest, LookupYieldsNothingForWhatIsNotAKey) {
    const auto t = english();
    // Only a complete path to a text or a map entry counts as a key. Sections and whole maps yield
    // nothing, nor do unknown entries such as network.icmp, other letter case, surrounding spaces
    // or surplus dots. The names "continue" and "regions.in" fail too, the former because that
    // text goes by kContinue.
    const char16_t* notKeys[] = {
        u"",
        u"pages",
        u"pages.settings",
        u"pages.settings.routing.routeRule.rule.network",
        u"pages.settings.routing.routeRule.rule.network.icmp",
        u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffix",
        u"common.apptitle",
        u"Common.appTitle",
        u"common.appTitle ",
        u" common.appTitle",
        u"common.appTitle.",
        u"common..appTitle",
        u"common.continue",
        u"pages.settings.chain.psiphon.regions.in",
        u"no.such.key",
    };
    for (const char16_t* key : notKeys) {
        SCOPED_TRACE(QString::fromUtf16(key).toStdString());
        EXPECT_FALSE((*t)[QString::fromUtf16(key)].has_value());
    }
}

TEST(TranslationsTest, LookupYieldsTextsAndMapEntries) {
    const auto t = english();
    // For a map, the last part of the path picks the entry: network.tcp gives "TCP" although
    // network itself is no key. The path ending in "protocol." is valid because that map has an
    // entry under the empty name, "All"; a dot after a plain text such as common.appTitle finds
    // nothing. Entry names are taken literally, so domain_suffixe is found and domain_suffix is
    // not.
    test::expectTexts(*t, {
        {u"common.appTitle", u"Zarvo"},
        {u"common.kContinue", u"Continue"},
        {u"pages.settings.routing.routeRule.rule.network.tcp", u"TCP"},
        {u"pages.settings.routing.routeRule.rule.protocol.", u"All"},
        {u"pages.settings.routing.routeRule.rule.protocol.bittorrent", u"BitTorrent"},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe", u"Domain suffix"},
        {u"pages.settings.routing.routeRule.rule.outbound.direct_with_fragment", u"Direct with fragment"},
        {u"pages.settings.chain.psiphon.regions.auto", u"Auto"},
        {u"pages.settings.routing.routeRule.rule.validUrl", u"Valid \"URL\" like\nhttps://example.com"},
        {u"pages.settings.routing.routeRule.rule.validPortRange", u"Valid \"Port\" or \"Port Range\" like\n80 or 1:65000"},
        {u"dialogs.newVersion.msg", u"A new version of Zarvo is available. Would you like to update now?"},
    });
}

TEST(TranslationsTest, TypedAccessMatchesTheLookup) {
    const auto t = english();
    EXPECT_EQ(t->locale(), AppLocale::en);
    EXPECT_EQ(t->common().appTitle(), QStringLiteral("Zarvo"));
    // The accessors for "delete" and "auto" end in an underscore because both words are reserved
    // in C++.
    EXPECT_EQ(t->common().delete_(), QStringLiteral("Delete"));
    EXPECT_EQ(t->common().auto_(), QStringLiteral("Auto"));
    EXPECT_EQ(t->pages().settings().title(), textOf(*t, u"pages.settings.title"));
    EXPECT_EQ(t->pages().settings().chain().psiphon().regions().auto_(), t->common().auto_());
    EXPECT_EQ(t->pages().settings().chain().psiphon().regions().kIn(), QStringLiteral("India (in)"));
    EXPECT_EQ(t->dialogs().windowClosing().askEachTime(), QStringLiteral("Ask each time"));

    const auto& rule = t->pages().settings().routing().routeRule().rule();
    const std::pair<QString, QString> hints[] = {
        {rule.validUrl(), rule.validUrlEx()},           {rule.validProcessName(), rule.validProcessNameEx()},
        {rule.validProcessPath(), rule.validProcessPathEx()}, {rule.validPortRange(), rule.validPortRangeEx()},
        {rule.validIpCidr(), rule.validIpCidrEx()},     {rule.validDomain(), rule.validDomainEx()},
        {rule.validDomainSuffix(), rule.validDomainSuffixEx()},
    };
    for (const auto& [hint, example] : hints) EXPECT_TRUE(hint.endsWith(QLatin1Char('\n') + example)) << hint.toStdString();
}

TEST(TranslationsTest, SectionsAreMadeOnceAndMapsAnew) {
    const auto t = english();
    // Comparing addresses shows that a repeated call returns the same section object, so a
    // reference such as rule can be held while the tree lives.
    EXPECT_EQ(&t->pages().settings(), &t->pages().settings());
    EXPECT_EQ(&t->common(), &t->common());
    const auto& rule = t->pages().settings().routing().routeRule().rule();
    // The map is taken twice, and both results must have equal content.
    const TextMap first = rule.network();
    const TextMap second = rule.network();
    EXPECT_EQ(first, second);
    EXPECT_NE(&first, &second);
}

TEST(TranslationsTest, ArgumentsAreInsertedAsTheyAre) {
    const auto t = english();
    // These arguments look like placeholders, markup or escapes and must come out unchanged.
    // Filling a text by repeated QString::arg calls would fail here, since a "%1" brought in by
    // one argument would be replaced by the next. The text with a backslash and an n must keep
    // both characters, and the empty text leaves just the quotes around it.
    const QString tricky[] = {
        QStringLiteral("%1"), QStringLiteral("%2 %1 %%"), QStringLiteral("{name}"), QStringLiteral("\"quoted\""),
        QStringLiteral("a\\nb"), QString(), QStringLiteral("<b>x</b>"),
    };
    const auto& del = t->dialogs().confirmation().routeRule().delete_();
    for (const QString& arg : tricky) {
        SCOPED_TRACE(arg.toStdString());
        EXPECT_EQ(del.msg(arg), QStringLiteral("Are you sure you want to delete the \"") + arg + QStringLiteral("\" rule?"));
        // Two arguments at once: with "%2 %1 %%" as the first and "%1" as the second, the result
        // is "%2 %1 %% of %1 traffic consumed", so neither is expanded inside the other.
        EXPECT_EQ(t->components().subscriptionInfo().remainingTrafficSemanticLabel(arg, QStringLiteral("%1")),
                  arg + QStringLiteral(" of %1 traffic consumed"));
    }
    EXPECT_EQ(t->pages().proxies().delay().result(250), QStringLiteral("Delay: 250ms"));
    EXPECT_EQ(t->pages().profiles().activeProfileName("My %1"), QStringLiteral("Active profile name: \"My %1\"."));
    EXPECT_EQ(t->pages().profiles().msg().update().failureNamed(QStringLiteral("x")), QStringLiteral("Failed to update \"x\""));
    EXPECT_EQ(t->components().subscriptionInfo().remainingDuration(3), QStringLiteral("3 days remaining"));
    EXPECT_EQ(t->dialogs().confirmation().addProfileByDeepLinkWarning().message(QStringLiteral("h")),
              QStringLiteral("An external link from \"h\" is requesting to add a new profile. Do you want to import it?"));
}

TEST(TranslationsTest, PluralTextsPickTheirForm) {
    const auto t = english();
    const auto& interval = t->common().interval();
    // Zero has a form of its own, the empty text, and only exactly 1 takes the singular. The rest
    // is plural in English, including 21, which other languages may treat like 1, and -1, whose
    // sign is kept.
    const std::tuple<qint64, QString, QString> rows[] = {
        {0, QString(), QString()},
        {1, QStringLiteral("1 hour"), QStringLiteral("1 day")},
        {2, QStringLiteral("2 hours"), QStringLiteral("2 days")},
        {5, QStringLiteral("5 hours"), QStringLiteral("5 days")},
        {21, QStringLiteral("21 hours"), QStringLiteral("21 days")},
        {-1, QStringLiteral("-1 hours"), QStringLiteral("-1 days")},
    };
    for (const auto& [n, hour, day] : rows) {
        SCOPED_TRACE(n);
        EXPECT_EQ(interval.hour(n), hour);
        EXPECT_EQ(interval.day(n), day);
    }
    EXPECT_TRUE(interval.hour(0).isEmpty());
}

TEST(TranslationsTest, RichTextsCallEachBuilderOnceInOrder) {
    const auto t = english();
    QStringList calls;
    // Makes a builder that notes its name and the link text it was given, then returns a span
    // linking to an address that ends in that name. The name is captured by copy because the
    // builder outlives the argument of this call; the list is captured by reference so that all
    // builders write to one sequence.
    const auto recording = [&](const QString& name) {
        return LinkSpanBuilder([&calls, name](const QString& text) {
            calls.append(name + QLatin1Char(':') + text);
            return RichSpan{text, QStringLiteral("https://example.com/") + name};
        });
    };
    const RichText info = t->intro().info(recording("source"), recording("license"));
    EXPECT_EQ(calls, QStringList({"source:Open Source", "license:License"}));
    // Two links and the plain pieces around them: leading text, source link, " (", license link
    // and ")". The plain pieces carry an empty link.
    ASSERT_EQ(info.spans().size(), 5);
    EXPECT_EQ(info.spans()[0], (RichSpan{QString::fromUtf16(u"Made with \u2764\ufe0f by Tavrik - "), {}}));
    EXPECT_EQ(info.spans()[1], (RichSpan{"Open Source", "https://example.com/source"}));
    EXPECT_EQ(info.spans()[2], (RichSpan{" (", {}}));
    EXPECT_EQ(info.spans()[4], (RichSpan{")", {}}));

    calls.clear();
    const RichText caution = t->intro().termsAndPolicyCaution(recording("tap"));
    EXPECT_EQ(calls, QStringList({"tap:Terms and conditions"}));
    EXPECT_EQ(caution.toPlainText(), QStringLiteral("By continuing you agree to Terms and conditions"));

    calls.clear();
    // The returned texts are dropped, as only the calls matter here. The expected list also pins
    // the wording: the two dialogs differ in the capitals of "service" and "policy".
    t->dialogs().warpLicense().description(recording("tos"), recording("privacy"));
    t->dialogs().psiphonLicense().description(recording("tos"), recording("privacy"));
    EXPECT_EQ(calls, QStringList({"tos:Terms of service", "privacy:Privacy policy", "tos:Terms of Service",
                                  "privacy:Privacy Policy"}));

    // An empty builder leaves the link text as plain text instead of failing.
    EXPECT_EQ(t->intro().termsAndPolicyCaution(LinkSpanBuilder()).spans().back(), (RichSpan{"Terms and conditions", {}}));
}

TEST(TranslationsTest, RichTextRendersToEscapedHtml) {
    // Covers both escaping contexts: in text, the angle brackets, ampersand and quotes become
    // entities and the line break becomes a br tag; in the link address, the ampersand and quotes
    // are escaped as well, so that a quote cannot end the href attribute. The plain form keeps the
    // characters as they are and drops the address.
    const RichText text({RichSpan{QStringLiteral("a < b & \"c\"\nnext "), {}},
                         RichSpan{QStringLiteral("<link>"), QStringLiteral("https://x.test/?a=1&b=\"2\"")}});
    EXPECT_EQ(text.toHtml(), QStringLiteral("a &lt; b &amp; &quot;c&quot;<br>next "
                                            "<a href=\"https://x.test/?a=1&amp;b=&quot;2&quot;\">&lt;link&gt;</a>"));
    EXPECT_EQ(text.toPlainText(), QStringLiteral("a < b & \"c\"\nnext <link>"));
}

TEST(TranslationsTest, LookupFunctionsTakeTheSameNamedArguments) {
    const auto t = english();
    const auto msg = (*t)[u"dialogs.confirmation.routeRule.delete.msg"];
    // A text with arguments is found as a function, not as a finished string. The assertion must
    // come before std::get, which throws when the variant holds something else.
    ASSERT_TRUE(msg && std::holds_alternative<TextFunction>(*msg));
    const TextFunction& f = std::get<TextFunction>(*msg);
    EXPECT_EQ(f.kind(), TextKind::Parameterised);
    EXPECT_EQ(f.argumentNames(), QStringList({"rulename"}));
    EXPECT_EQ(f.call({{QStringLiteral("rulename"), TextArg("%1")}}),
              QStringLiteral("Are you sure you want to delete the \"%1\" rule?"));
    // The given names must be exactly the declared ones. A missing argument, an extra one, or
    // "ruleName" for "rulename" gives no result rather than a partly filled text.
    EXPECT_FALSE(f.call({}).has_value());
    EXPECT_FALSE(f.call({{QStringLiteral("rulename"), TextArg("a")}, {QStringLiteral("extra"), TextArg("b")}}).has_value());
    EXPECT_FALSE(f.call({{QStringLiteral("ruleName"), TextArg("a")}}).has_value());
    EXPECT_FALSE(f.build({}).has_value());

    const auto day = (*t)[u"common.interval.day"];
    ASSERT_TRUE(day && std::holds_alternative<TextFunction>(*day));
    EXPECT_EQ(std::get<TextFunction>(*day).call({{QStringLiteral("n"), TextArg(2)}}), QStringLiteral("2 days"));
    // Zero yields a text that is present but empty, which differs from the missing result that the
    // next line expects for an argument of the wrong type.
    EXPECT_EQ(std::get<TextFunction>(*day).call({{QStringLiteral("n"), TextArg(0)}}), QString());
    EXPECT_FALSE(std::get<TextFunction>(*day).call({{QStringLiteral("n"), TextArg("two")}}).has_value());

    const auto info = (*t)[u"intro.info"];
    ASSERT_TRUE(info && std::holds_alternative<TextFunction>(*info));
    const TextFunction& rich = std::get<TextFunction>(*info);
    // A rich text needs both link builders and is made with build; with only tap_source there is
    // no result. Given both, it must equal what the typed accessor returns.
    EXPECT_FALSE(rich.build({{QStringLiteral("tap_source"), linkTo("a")}}).has_value());
    EXPECT_FALSE(rich.call({}).has_value());
    const auto built = rich.build({{QStringLiteral("tap_source"), linkTo("a")}, {QStringLiteral("tap_license"), linkTo("b")}});
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(*built, t->intro().info(linkTo("a"), linkTo("b")));
}

TEST(TranslationsTest, LookupFunctionsOutliveTheirTree) {
    std::optional<TextValue> kept;
    {
        // The inner scope drops the test's hold on the tree before the function is called. The
        // looked-up function therefore has to keep alive whatever it needs; a bare pointer into
        // the tree could dangle here.
        const auto t = english();
        kept = (*t)[u"pages.profiles.msg.update.successNamed"];
    }
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(std::get<TextFunction>(*kept).call({{QStringLiteral("name"), TextArg("p")}}),
              QStringLiteral("\"p\" updated successfully"));
}

}  // namespace
}  // namespace zarvo

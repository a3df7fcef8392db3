// The chips of a rule (which fields become chips, and their texts), the shortening of chip texts,
// the strip's scroll arrows, and the subtitle of a set of protocols.

#include "features/route_rules/widget/rule_tile_delegate.h"
#include "features/route_rules/widget/setting_checkbox.h"
#include "features/route_rules/widget/setting_detail_chips.h"

#include "core/localization/translations_loader.h"
#include "support/test_env.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

std::shared_ptr<const Translations> english() { return loadTranslations(AppLocale::en).value(); }

// One merged lookup serves both the field names and the values such as "TCP". Shortening is off,
// so the cases compare full labels.
QStringList chipLabels(const config::Rule& rule, const Translations& texts) {
    QStringList out;
    const auto map = mergeTranslation(texts);
    for (const ChipValue& chip : detailChipsValue(rule)) out << chipLabel(chip, false, map);
    return out;
}

TEST(RuleChips, MatchFieldsBecomeKeyValueChipsInFieldOrder) {
    const auto texts = english();
    // These four fields never become chips. Every other case starts as a copy of this rule, so a
    // chip made from one of them would show up as an extra entry in each list.
    config::Rule bare;
    bare.set_list_order(0);
    bare.set_enabled(false);
    bare.set_name("only the basics");
    bare.set_outbound(config::block);

    config::Rule domains = bare;
    // A repeated field gives one chip with the number of its values, here "Domain | 3", while the
    // single network value is shown by its name.
    for (const char* d : {"a.com", "b.com", "c.com"}) domains.add_domain(d);
    domains.set_network(config::tcp);

    config::Rule many = bare;
    // The values are set out of order on purpose of the check: the rule set comes after the
    // suffixes and protocols here, yet its chip is expected first. The chips follow the order of
    // the fields and not the order of the calls.
    many.add_domain_suffix(".ir");
    many.add_domain_suffix(".cn");
    many.add_protocol(config::quic);
    many.add_protocol(config::tls);
    many.add_rule_set("https://example.com/set.srs");
    many.add_port_range("443");
    // A network set to `all` still gives a chip. The bare rule, which never sets the network,
    // gives none.
    many.set_network(config::all);
    many.add_domain_regex("^x");

    const struct {
        const char* what;
        config::Rule rule;
        QStringList chips;
    } cases[] = {
        {"nothing left after the basics", bare, {}},
        {"domains and a network", domains, {QStringLiteral("Networks | TCP"), QStringLiteral("Domain | 3")}},
        {"every kind, in field order", many,
         {QStringLiteral("Rule set URL | 1"), QStringLiteral("Networks | All"), QStringLiteral("Destination ports | 1"),
          QStringLiteral("Protocol | 2"), QStringLiteral("Domain suffix | 2"), QStringLiteral("Domain regex | 1")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(chipLabels(c.rule, *texts), c.chips);
    }
}

TEST(RuleChips, ChipTextsAreShortenedOnlyWhenAskedAndPastTwentyCharacters) {
    const QHash<QString, QString> texts{{QStringLiteral("tcp"), QStringLiteral("TCP")}};
    // Adding "t" in the cases makes 25 characters. The shortened form keeps the first ten and the
    // last ten around three dots, so "12345" drops out and 10 + 3 + 10 = 23 characters remain. The
    // third case has exactly twenty and stays whole, which fixes the limit as "more than twenty".
    const QString twentyFive = QStringLiteral("abcdefghij12345klmnopqrs");  // 24 characters
    const struct {
        QString text;
        bool shorten;
        QString shown;
    } cases[] = {
        {twentyFive + QStringLiteral("t"), true, QStringLiteral("abcdefghij...klmnopqrst")},
        {twentyFive + QStringLiteral("t"), false, twentyFive + QStringLiteral("t")},
        {QStringLiteral("abcdefghijklmnopqrst"), true, QStringLiteral("abcdefghijklmnopqrst")},
        {QStringLiteral("tcp"), true, QStringLiteral("TCP")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(chipText(c.text, c.shorten, texts), c.shown);
    }
    EXPECT_EQ(chipText(twentyFive + QStringLiteral("t"), true, texts).size(), 23);
}

// The values are joined in the order given, each replaced by its text from the map.
TEST(RuleChips, TheProtocolSubtitleJoinsTheChosenValuesInOrderAndNamesAnEmptySet) {
    const auto texts = english();
    QHash<QString, QString> protocols;
    for (const auto& [key, text] : texts->pages().settings().routing().routeRule().rule().protocol()) protocols.insert(key, text);
    // The wording for an empty set comes from the protocol texts themselves. The fallback passed
    // last is used only when the map has no such text, as in the last check with an empty map.
    EXPECT_EQ(SettingCheckbox::joined({}, protocols, QStringLiteral("Empty")), QStringLiteral("All"));
    EXPECT_EQ(SettingCheckbox::joined({QStringLiteral("quic"), QStringLiteral("tls")}, protocols, QStringLiteral("Empty")),
              QStringLiteral("QUIC, TLS"));
    EXPECT_EQ(SettingCheckbox::joined({}, {}, QStringLiteral("Empty")), QStringLiteral("Empty"));
}

TEST(SettingDetailChipsTest, ArrowsShowOnlyWhereTheStripCanScroll) {
    // Without animations a scroll step lands at once, so the scroll bar can be read right after
    // scrollToEnd().
    ui::Animations::setEnabled(false);
    SettingDetailChips strip;
    strip.resize(300, SettingDetailChips::kHeight);
    // The strip has to be shown, because isVisible() on a child is false as long as its parent is
    // hidden, and every arrow would then seem absent.
    strip.show();
    const auto visible = [&](const char* name) { return strip.findChild<QPushButton*>(QString::fromLatin1(name))->isVisible(); };

    strip.setValues({{std::nullopt, QStringLiteral("a.com")}, {std::nullopt, QStringLiteral("b.com")}}, {}, false);
    // The new chips have to be laid out before the scroll range is known; the arrows are read only
    // after the events are drained.
    test::drainEvents();
    EXPECT_FALSE(strip.canScrollBack());
    EXPECT_FALSE(strip.canScrollForward());
    EXPECT_FALSE(visible("scrollBack"));
    EXPECT_FALSE(visible("scrollForward"));

    std::vector<ChipValue> many;
    // Thirty host names are far wider than the 300 px strip, so there is something to scroll. The
    // position is still 0, so only the forward arrow shows.
    for (int i = 0; i < 30; ++i) many.push_back({std::nullopt, QStringLiteral("host-%1.example.com").arg(i)});
    strip.setValues(many, {}, true);
    test::drainEvents();
    EXPECT_FALSE(visible("scrollBack"));
    EXPECT_TRUE(visible("scrollForward"));

    strip.scrollToEnd();
    // One call moves by a single step towards the end and not all the way, so from 0 the bar
    // stands at kStep. Now there is something behind, and the back arrow appears.
    EXPECT_EQ(strip.area()->horizontalScrollBar()->value(), SettingDetailChips::kStep);
    EXPECT_TRUE(visible("scrollBack"));
    // At the maximum nothing is left ahead, so the forward arrow must go while the back arrow
    // stays.
    strip.area()->horizontalScrollBar()->setValue(strip.area()->horizontalScrollBar()->maximum());
    EXPECT_TRUE(visible("scrollBack"));
    EXPECT_FALSE(visible("scrollForward"));

    // Back to a short list: the strip fits again and both arrows go.
    strip.setValues({{std::nullopt, QStringLiteral("a.com")}}, {}, false);
    test::drainEvents();
    EXPECT_FALSE(visible("scrollBack"));
    EXPECT_FALSE(visible("scrollForward"));
    // setValues() replaces the chips: none of the thirty hosts may be left over.
    EXPECT_EQ(strip.chipTexts(), QStringList{QStringLiteral("a.com")});
}

}  // namespace
}  // namespace zarvo

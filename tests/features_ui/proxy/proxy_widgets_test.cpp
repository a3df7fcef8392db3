// The active outbound's views offscreen over the stand-in core: the delay pill, the exit address
// with its shared reveal flag, the country flag with the company badge, and the home-page card.

#include "features/common/widget/ip_country_flag.h"
#include "features/common/widget/organisation_flag.h"
#include "features/proxy/notifier/active_proxy_notifier.h"
#include "features/proxy/proxy_test_env.h"
#include "features/proxy/widget/active_proxy_delay_indicator.h"
#include "features/proxy/widget/active_proxy_footer.h"
#include "features/proxy/widget/ip_text.h"
#include "support/ink.h"
#include "ui/theme/theme.h"
#include "ui/widget/elided_label.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

namespace zarvo::test {
namespace {

// Checks the widgets that show the active outbound: what they display, which haptics they give and
// which callbacks they run. The fixture starts the scripted core, marks the service as running,
// selects an outbound and waits until activeProxyNotifierProvider reports it; the widgets are
// built on the same container and follow that state. Timed behaviour is stepped with
// scheduler.advance instead of being waited for. The company badge and the country flag take no
// container, so their tests run without the fixture.
class ProxyWidgetsTest : public ProxyStackTest {
protected:
    void SetUp() override {
        ui::Animations::setEnabled(false);
        ProxyStackTest::SetUp();
    }
    void TearDown() override {
        ProxyStackTest::TearDown();
        // The switch is shared by the whole process, so it is turned back on for the tests that
        // follow.
        ui::Animations::setEnabled(true);
    }

    // The value may still be loading or failed, so callers check isData() before requireValue().
    state::AsyncValue<tcore::OutboundInfo> active() { return container->read(activeProxyNotifierProvider); }
    // Connected, with the active outbound known.
    void connectWith(const char* tag) {
        ASSERT_TRUE(startCore(twoProxies(1, 2)));
        setRunning(true);
        ASSERT_TRUE(run(repository()->selectProxy(QStringLiteral("select"), QString::fromLatin1(tag))).has_value());
        // A successful selectProxy does not yet mean that the notifier has the new outbound, so
        // the tag itself is awaited.
        ASSERT_TRUE(waitUntil([&] { return active().isData() && active().requireValue().tag() == tag; }));
    }
    void testDelayOf(const char* tag, int delay) {
        // The delay is scripted before the test runs, since the test reports what the script
        // holds. The wait below ends on the number alone, so a delay equal to the previous one
        // would satisfy it before the update came.
        control({{"cmd", "scriptDelays"}, {"delays", {{tag, delay}}}});
        ASSERT_TRUE(run(repository()->urlTest(QString())).has_value());
        ASSERT_TRUE(waitUntil([&] { return active().isData() && active().requireValue().urltestdelay() == delay; }));
    }
};

TEST_F(ProxyWidgetsTest, TheDelayPillShowsThePlaceholderTheNumberOrTheTimeout) {
    ActiveProxyDelayIndicator pill(*container);
    EXPECT_TRUE(pill.isHidden());  // not connected: nothing
    connectWith("Frankfurt");
    EXPECT_FALSE(pill.isHidden());
    EXPECT_TRUE(pill.showsPlaceholder());  // not measured yet: 0
    EXPECT_EQ(pill.pill()->accessibleName(), QStringLiteral("Delay: testing..."));

    // The edges of the range: 0 is the placeholder, 1 already shows as a number, 65000 is the last
    // number and 65001 reads as a timeout. The announced text has no space before "ms", the shown
    // text has one.
    const struct {
        int delay;
        const char* shown;
        const char* announced;
        const char* tone;
    } table[] = {
        {1, "1 ms", "Delay: 1ms", ""},
        {65000, "65000 ms", "Delay: 65000ms", ""},
        {65001, "Timeout", "Delay test timeout", "error"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.delay);
        testDelayOf("Frankfurt", row.delay);
        EXPECT_FALSE(pill.showsPlaceholder());
        EXPECT_EQ(pill.shownText(), QString::fromUtf8(row.shown));
        EXPECT_EQ(pill.pill()->accessibleName(), QString::fromUtf8(row.announced));
        // An unset property also reads as an empty string, so the empty tone covers both no tone
        // and a cleared one.
        EXPECT_EQ(pill.findChild<QLabel*>(QStringLiteral("delayValue"))->property("tone").toString(), QString::fromUtf8(row.tone));
    }
    // A tap starts the throttled test.
    const int taps = haptics->light;
    QTest::mouseClick(pill.pill(), Qt::LeftButton);
    EXPECT_EQ(haptics->light, taps + 1);
}

TEST_F(ProxyWidgetsTest, TheAddressIsHiddenUntilTappedAndTheRevealOutlivesItsViewsBy20Seconds) {
    const struct {
        std::chrono::milliseconds away;
        bool stillRevealed;
    } table[] = {{std::chrono::milliseconds(19'999), true}, {std::chrono::seconds(21), false}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.away.count());
        auto first = std::make_unique<IPText>(*container, QStringLiteral("10.20.30.40"), [] {});
        // The second round starts revealed, because the first one ends after 19,999 ms with the
        // flag still set; a click there would hide the address.
        if (!first->revealed()) QTest::mouseClick(first.get(), Qt::LeftButton);
        ASSERT_TRUE(first->revealed());
        EXPECT_EQ(first->shownText(), QStringLiteral("10.20.30.40"));
        // The view must go before the clock moves, as the 20 seconds count from when no view is
        // left.
        first.reset();
        scheduler.advance(row.away);
        IPText again(*container, QStringLiteral("10.20.30.40"), [] {});
        EXPECT_EQ(again.revealed(), row.stillRevealed);
        EXPECT_EQ(again.shownText(), row.stillRevealed ? QStringLiteral("10.20.30.40") : QStringLiteral("10.*.*.40"));
    }
    // A second tap hides again; revealing, not hiding, taps the haptics; both views follow one flag.
    IPText a(*container, QStringLiteral("1.2.3.4"), [] {});
    IPText b(*container, QStringLiteral("5.6.7.8"), [] {});
    // Both views start obscured, since the 21 seconds of the last round dropped the reveal. The
    // click on a reveals and the click on b hides, so the count grows by one, not two.
    const int medium = haptics->medium;
    QTest::mouseClick(&a, Qt::LeftButton);
    EXPECT_TRUE(b.revealed());
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(a.shownText(), QStringLiteral("1.*.*.4"));
    EXPECT_EQ(haptics->medium, medium + 1);
}

TEST_F(ProxyWidgetsTest, TheAddressKeepsTheOrderOfItsPartsInARightToLeftPage) {
    // Obscured and revealed, an address reads left to right in every page; a right-to-left page
    // only puts it on the right.
    for (const char* address : {"203.0.113.7", "2001:db8:85a3::7334"}) {
        for (bool revealed : {false, true}) {
            SCOPED_TRACE(std::string(address) + (revealed ? " revealed" : " obscured"));
            const auto drawn = [&](Qt::LayoutDirection direction) {
                const AppLayoutDirection layout(direction);
                IPText view(*container, QString::fromLatin1(address), [] {});
                // The flag is shared and carries over from the view before, so a click is made
                // just when it differs: the second address begins with the flag left revealed by
                // the first and has to be hidden.
                if (view.revealed() != revealed) QTest::mouseClick(&view, Qt::LeftButton);
                EXPECT_EQ(view.revealed(), revealed);
                // The width is far more than the text needs, so its middle, 200, tells an address
                // on the left from one on the right.
                view.resize(400, view.sizeHint().height());
                return inkImage(view);
            };
            const QImage left = drawn(Qt::LeftToRight), right = drawn(Qt::RightToLeft);
            EXPECT_LT(inkBounds(left).right(), 200);
            EXPECT_GT(inkBounds(right).left(), 200);
            // The bounds alone would not notice parts that changed places; comparing the shapes
            // does.
            EXPECT_TRUE(sameInkShape(left, right));
        }
    }
}

TEST_F(ProxyWidgetsTest, ALongPressRunsTheActionInsteadOfTheTap) {
    int pressed = 0;
    IPText address(*container, QStringLiteral("1.2.3.4"), [&] { ++pressed; });
    QTest::mousePress(&address, Qt::LeftButton);
    // One millisecond short of the limit nothing may happen yet; the next millisecond completes
    // the press while the button is still down.
    scheduler.advance(TappableText::kLongPress - std::chrono::milliseconds(1));
    EXPECT_EQ(pressed, 0);
    scheduler.advance(std::chrono::milliseconds(1));
    QTest::mouseRelease(&address, Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
    // The release after a long press must not count as a tap, which would have revealed the
    // address.
    EXPECT_FALSE(address.revealed());
}

TEST(OrganisationFlagTest, TheFirstCompanyOfTheTableContainedInTheTextWins) {
    // Matching ignores case, and the order of the table decides, not the place in the text:
    // "Google and Alibaba Cloud" gives alibaba although Google comes first.
    const struct {
        const char* organisation;
        const char* company;
        QRgb color;
    } table[] = {
        {"HETZNER Online GmbH", "hetzner", 0xFFD50C2D},
        {"Amazon Technologies Inc.", "amazon", 0xFF232F3E},
        {"Google and Alibaba Cloud", "alibaba", 0xFFFF6A00},
        {"Starlink", "starlink", 0xFF000000},
        {"", nullptr, 0},
        {"Tiny Host Ltd", nullptr, 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.organisation);
        OrganisationFlag badge(QString::fromUtf8(row.organisation), 19);
        // A null company means that no match is expected. The badge then has no size and takes no
        // room, and the checks after this block would dereference null.
        if (!row.company) {
            EXPECT_EQ(badge.company(), nullptr);
            EXPECT_EQ(badge.size(), QSize(0, 0));
            continue;
        }
        ASSERT_NE(badge.company(), nullptr);
        // Compared as text; EXPECT_EQ would compare the two pointers.
        EXPECT_STREQ(badge.company()->key, row.company);
        EXPECT_EQ(badge.company()->color, row.color);
        EXPECT_EQ(badge.size(), QSize(19, 19));
        EXPECT_EQ(badge.accessibleName(), QStringLiteral("Organization ") + QString::fromUtf8(row.organisation));
    }
    // A company added to or taken from the table has to be counted here too.
    EXPECT_EQ(organisationTable().size(), 11u);
}

TEST(IPCountryFlagTest, FlagsPlaceholderAndBadge) {
    // The image name is the country code in lower case, as with "De"; Iran is an exception with an
    // image name of its own.
    EXPECT_EQ(flagImageName(QStringLiteral("IR")), QStringLiteral("ir-shir"));
    EXPECT_EQ(flagImageName(QStringLiteral("De")), QStringLiteral("de"));
    EXPECT_FALSE(flagPixmap(QStringLiteral("ir"), 40).isNull());
    EXPECT_FALSE(flagPixmap(QStringLiteral("de"), 40).isNull());
    EXPECT_TRUE(flagPixmap(QStringLiteral("d1"), 40).isNull());

    IPCountryFlag empty(QString(), 48, 4);
    EXPECT_TRUE(empty.showsPlaceholder());
    // The padding is added on both sides: 48 + 2 * 4 = 56.
    EXPECT_EQ(empty.size(), QSize(56, 56));
    IPCountryFlag withBadge(QStringLiteral("de"), 48, 0, QStringLiteral("Cloudflare, Inc."));
    ASSERT_NE(withBadge.badge(), nullptr);
    EXPECT_EQ(withBadge.badge()->width(), 19);  // 48 / 2.5
    // QRect's bottom right is the last pixel inside, so in a flag of 48 without padding the corner
    // is 47, and the badge of 19 starts at 29.
    EXPECT_EQ(withBadge.badge()->geometry().bottomRight(), QPoint(47, 47));
}

TEST_F(ProxyWidgetsTest, TheCardShowsTheActiveOutboundOnlyWhileConnected) {
    std::vector<std::string> opened;
    int proxiesPages = 0;
    ActiveProxyFooter card(*container, {[&](const tcore::OutboundInfo& o) { opened.push_back(o.tag()); }, [&] { ++proxiesPages; }});
    EXPECT_TRUE(card.isHidden());

    connectWith("Frankfurt");
    ASSERT_FALSE(card.isHidden());
    EXPECT_EQ(card.findChild<ui::ElidedLabel*>(QStringLiteral("activeProxyTitle"))->text(), QStringLiteral("Frankfurt"));
    EXPECT_EQ(card.findChild<ui::ElidedLabel*>(QStringLiteral("activeProxyType"))->text(), QStringLiteral("vless"));
    // Either the unknown text or the address exists, and the accessor of the other returns null.
    ASSERT_NE(card.unknownIpText(), nullptr);  // the core knows no exit address yet
    EXPECT_EQ(card.ipText(), nullptr);
    EXPECT_TRUE(card.flag()->showsPlaceholder());

    nlohmann::json info = {{"ip", "203.0.113.9"}, {"country_code", "DE"}, {"org", "Hetzner Online GmbH"}};
    control({{"cmd", "setIpInfo"}, {"tag", "Frankfurt"}, {"ipinfo", info}});
    ASSERT_TRUE(waitUntil([&] { return card.ipText() != nullptr; }));
    EXPECT_EQ(card.unknownIpText(), nullptr);
    EXPECT_EQ(card.ipText()->shownText(), QStringLiteral("203.*.*.9"));
    // The code stays as the core sent it; lower case is used for the image name.
    EXPECT_EQ(card.flag()->countryCode(), QStringLiteral("DE"));
    ASSERT_NE(card.flag()->badge(), nullptr);
    EXPECT_STREQ(card.flag()->badge()->company()->key, "hetzner");

    QTest::mouseClick(card.flagButton(), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<std::string>{"Frankfurt"});
    EXPECT_EQ(haptics->light, 1);  // the flag also tests the delay
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(card.width() / 2, 4));
    // One after two clicks: the click on the flag did not also reach the card.
    EXPECT_EQ(proxiesPages, 1);

    setRunning(false);
    EXPECT_TRUE(card.isHidden());
    // The address view goes with the connection, so a pointer from ipText() must not be kept
    // across such a change.
    EXPECT_EQ(card.ipText(), nullptr);
}

}  // namespace
}  // namespace zarvo::test

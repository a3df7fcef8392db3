// The edition's access views offscreen over a real profile stack and a loopback service: which card
// the access state shows, the pairing card's link, QR code, button and poll, the buttons that rerun
// the profile step, and their places on the home page.

#include "core/localization/translations_provider.h"
#include "features/connection/connection_test_env.h"
#include "features/home/overview/home_page.h"
#include "features/tolvane/notifier/pairing_poller.h"
#include "features/tolvane/notifier/tolvane_providers.h"
#include "features/tolvane/widget/edition_places.h"
#include "features/tolvane/widget/profile_step_button.h"
#include "features/tolvane/widget/tolvane_no_server_notice.h"
#include "features/tolvane/widget/expired_card.h"
#include "features/tolvane/widget/pair_card.h"
#include "features/tolvane/widget/pay_in_bot_tile.h"
#include "features/tolvane/widget/zarvo_access_banner.h"
#include "features/tolvane/widget/zarvo_access_notice.h"
#include "support/overlay_kit.h"
#include "ui/theme/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace zarvo::test {
namespace {

// Runs the access cards and the home page against a loopback server that stands in for the
// service. The state in zarvoAccessProvider decides what is shown: tests set it directly through
// setAccess or let the profile step work it out. Pairing goes from the stored code and token to
// the bot's link, then to a poll that moves on when the test advances the scheduler, and ends with
// a key and a profile. Links opened by the cards land in the recorder, where the tests compare
// them.
class ZarvoAccessViewsTest : public ConnectionStackTest {
protected:
    std::vector<state::Override> moreOverrides() override {
        // The lambda reads the endpoints member when the provider is built, not when this list is
        // made, so the values filled in by SetUp count.
        return {tolvaneEndpointsProvider.overrideWith([this](state::Ref&) { return endpoints; }), editionPlacesOverride()};
    }
    void SetUp() override {
        ui::Animations::setEnabled(false);
        // The endpoints are filled in before the base set-up, so whatever it builds already sees
        // the loopback address.
        endpoints.primary = server.url(QString());
        endpoints.bot = QStringLiteral("https://bot.zarvo.invalid/zarvo_bot");
        // The loopback server speaks plain HTTP, so its host has to be on the list of hosts
        // allowed without TLS.
        endpoints.policy.plainHttpHosts = {QStringLiteral("127.0.0.1")};
        endpoints.probeLimit = endpoints.pairingLimit = std::chrono::milliseconds(400);
        UriUtils::setPlatform(uris);
        ConnectionStackTest::SetUp();
    }
    // The base goes first, while the recorder is still in place, so a link opened on the way down
    // would be recorded and not reach the desktop.
    void TearDown() override {
        ConnectionStackTest::TearDown();
        UriUtils::setPlatform(std::make_shared<DesktopUriPlatform>());
        ui::Animations::setEnabled(true);
    }
    void setAccess(ZarvoAccess access) { container->notifier(zarvoAccessProvider)->set(access); }
    QString shownKind(const ZarvoAccessNotice& notice) const { return notice.content()->objectName(); }
    // Serves the subscription at the address that the pairing answer hands out in its "sub" field.
    void serveSubscriptionForKey() { server.serve("/zarvo/KEY1", fixture(QStringLiteral("plain_links.txt"))); }

    TolvaneEndpoints endpoints;
    std::shared_ptr<RecordingUriPlatform> uris = std::make_shared<RecordingUriPlatform>();
};

TEST_F(ZarvoAccessViewsTest, TheNoticeAndTheBannerFollowTheAccessState) {
    ZarvoAccessNotice notice(*container);
    ZarvoAccessBanner banner(*container);
    // The notice has a card in each state, with unknown, ok and noServer sharing one, while the
    // banner has a card just for expired.
    const struct {
        ZarvoAccess access;
        const char* notice;
        bool banner;
    } cases[] = {
        {ZarvoAccess::unknown, "tolvaneNoServerNotice", false}, {ZarvoAccess::needKey, "pairCard", false},
        {ZarvoAccess::expired, "expiredCard", true},           {ZarvoAccess::ok, "tolvaneNoServerNotice", false},
        {ZarvoAccess::noServer, "tolvaneNoServerNotice", false},
    };
    // The same two widgets go through all the states, so a card left over from the state before
    // would fail, as when expired turns to ok.
    for (const auto& c : cases) {
        setAccess(c.access);
        EXPECT_EQ(shownKind(notice), QString::fromLatin1(c.notice)) << toString(c.access).toStdString();
        EXPECT_EQ(banner.card() != nullptr, c.banner) << toString(c.access).toStdString();
        EXPECT_EQ(banner.isHidden(), !c.banner);
    }
}

TEST_F(ZarvoAccessViewsTest, TheHomePageShowsTheNoticeInPlaceOfTheProfileAndTheBannerBelow) {
    setAccess(ZarvoAccess::expired);
    HomePage page(*container, {});
    page.resize(500, 900);
    page.show();
    QWidget* noticeSlot = page.slot(QStringLiteral("zarvoAccessNoticeSlot"));
    ASSERT_TRUE(waitUntil([&] { return !noticeSlot->isHidden(); }));
    // Without an active profile the expired card shows twice, each with its own busy flag.
    EXPECT_EQ(page.findChildren<ExpiredCard*>().size(), 2);

    addProfile(QStringLiteral("Alpha"));
    // The page learns of the new profile through its providers, so the tile appears some time
    // after the profile is added.
    ASSERT_TRUE(waitUntil([&] { return page.profileTile() != nullptr; }));
    EXPECT_TRUE(noticeSlot->isHidden());
    const auto cards = page.findChildren<ExpiredCard*>();
    // The notice's card still exists inside its hidden slot, so visible cards are counted, not
    // found ones. This needs the page to be shown.
    EXPECT_EQ(std::count_if(cards.begin(), cards.end(), [](ExpiredCard* c) { return c->isVisible(); }), 1);

    setAccess(ZarvoAccess::ok);
    // The banner takes no room.
    EXPECT_TRUE(page.findChild<ZarvoAccessBanner*>()->isHidden());
    // The slot stays in the page's layout, so its size hint must drop to 0 or a gap would remain
    // below the profile.
    EXPECT_EQ(page.slot(QStringLiteral("zarvoAccessBannerSlot"))->sizeHint().height(), 0);
}

TEST_F(ZarvoAccessViewsTest, ThePairCardOffersTheBotAndStopsPollingOnceAKeyArrives) {
    // Served ahead of the pairing, because the profile step fetches it as soon as the key arrives.
    serveSubscriptionForKey();
    setAccess(ZarvoAccess::needKey);
    PairCard card(*container);
    card.show();
    const auto ids = container->read(tolvaneServiceProvider)->files().storedPairIds();
    ASSERT_TRUE(ids.has_value());
    // The link carries both stored ids after "p_", as code, underscore, token. The code alone
    // names the path polled below.
    EXPECT_EQ(card.link(), QStringLiteral("https://bot.zarvo.invalid/zarvo_bot?start=p_") + ids->code + u'_' + ids->token);
    EXPECT_GE(card.findChild<QLabel*>(QStringLiteral("pairQrCode"))->pixmap().width(), 150);
    EXPECT_TRUE(card.openButton()->isEnabled());
    EXPECT_TRUE(card.findChild<QWidget*>(QStringLiteral("pairWaiting"))->isHidden());

    QTest::mouseClick(card.openButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !uris->launched.isEmpty(); }));
    EXPECT_EQ(uris->launched.front(), QUrl(card.link()));
    // The waiting line was hidden at first and comes with the opening of the bot.
    EXPECT_FALSE(card.findChild<QWidget*>(QStringLiteral("pairWaiting"))->isHidden());

    // No key yet: the service answers 404.
    const std::string path = "/zarvo/pair/" + ids->code.toStdString();
    scheduler.advance(PairingPoller::kPeriod);
    // Waits for the pass to finish as well as for its request, so the next advance starts a new
    // pass instead of meeting one still running.
    ASSERT_TRUE(waitUntil([&] { return server.hits(path) == 1 && !card.poller().passRunning(); }));
    // Replaces the 404 for the same path: the next pass gets the address of the subscription
    // served at the start.
    server.serve(path, QString(R"({"sub": "%1"})").arg(server.url(QStringLiteral("/zarvo/KEY1"))).toUtf8());
    scheduler.advance(PairingPoller::kPeriod);
    ASSERT_TRUE(waitUntil([&] { return card.keyReceived(); }));
    EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("pairText"))->text(), QStringLiteral("Ключ получен — подключаем…"));
    EXPECT_FALSE(card.openButton()->isEnabled());
    EXPECT_TRUE(card.findChild<QWidget*>(QStringLiteral("pairWaiting"))->isHidden());
    // The profile step follows the key.
    ASSERT_TRUE(waitUntil([&] { return container->read(zarvoAccessProvider) == ZarvoAccess::ok && profiles().size() == 1; },
                          std::chrono::seconds(20)));
    // Gives a poll that was still alive time to fire, and the drained events let its request
    // arrive. The count stays at 2: one 404 and one key.
    scheduler.advance(std::chrono::seconds(30));
    drainEvents();
    EXPECT_EQ(server.hits(path), 2u);
}

TEST_F(ZarvoAccessViewsTest, TheRetryAndCheckButtonsAreBusyWhileTheStepRuns) {
    repository();
    TolvaneNoServerNotice notice(*container);
    ExpiredCard expired(*container);
    // Both buttons rerun the profile step. They take turns, and the first must be free again
    // before the second is pressed.
    for (ProfileStepButton* button : {notice.retryButton(), expired.checkButton()}) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(button->busy());
        EXPECT_FALSE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);  // a second press while busy does nothing
        ASSERT_TRUE(waitUntil([&] { return !button->busy(); }));
        EXPECT_TRUE(button->isEnabled());
    }
    // Without a key the step asks for pairing.
    EXPECT_EQ(container->read(zarvoAccessProvider), ZarvoAccess::needKey);

    QTest::mouseClick(expired.payButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !uris->launched.isEmpty(); }));
    // The start value tells the bot what is wanted: "pay" here, and "p_" with the ids for pairing.
    EXPECT_EQ(uris->launched.back(), QUrl(QStringLiteral("https://bot.zarvo.invalid/zarvo_bot?start=pay")));
}

TEST_F(ZarvoAccessViewsTest, TheExpiredCardsButtonsStackWhenTheCardIsNarrow) {
    ExpiredCard expired(*container);
    // True when both buttons share a top edge and the pay button ends before the check button
    // begins. It reads the geometry anew on each call, so it can also serve as a wait condition.
    const auto sideBySide = [&] {
        const QRect pay = expired.payButton()->geometry(), check = expired.checkButton()->geometry();
        return pay.top() == check.top() && pay.right() < check.left();
    };
    // heightForWidth gives -1 when the height does not depend on the width; 300 is used then.
    expired.resize(420, expired.heightForWidth(420) > 0 ? expired.heightForWidth(420) : 300);
    expired.show();
    // The buttons get their final geometry once the window is laid out, so measuring before this
    // could read stale positions.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&expired));
    EXPECT_TRUE(sideBySide());

    // Leaves room for the wider button plus 40 pixels, but not for both in a row. With widths of
    // 150 and 170, for example, the card gets 210 while a row needs more than 320.
    const int narrow = std::max(expired.payButton()->sizeHint().width(), expired.checkButton()->sizeHint().width()) + 40;
    expired.resize(narrow, 400);
    // The layout may catch up with the resize later, so the stacked order is waited for.
    ASSERT_TRUE(waitUntil([&] { return expired.payButton()->geometry().bottom() < expired.checkButton()->geometry().top(); }));
    EXPECT_LE(expired.checkButton()->geometry().right(), expired.width());

    // Widening the same card checks that stacking is undone and not kept once it has happened.
    expired.resize(420, 400);
    ASSERT_TRUE(waitUntil(sideBySide));
}

TEST_F(ZarvoAccessViewsTest, ThePayTileOpensPaymentInTheBot) {
    // The tile is built after the translations have loaded, because its texts are compared at
    // once, with no wait.
    ASSERT_TRUE(waitUntil([&] { return container->read(translationsProvider).hasValue(); }));
    PayInBotTile tile(*container);
    EXPECT_EQ(tile.title(), QStringLiteral("Оплата и продление"));
    EXPECT_EQ(tile.subtitle(), QStringLiteral("в Telegram-боте: звёзды Telegram, TON, карта · откроется Telegram"));
    QTest::mouseClick(&tile, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !uris->launched.isEmpty(); }));
    EXPECT_EQ(uris->launched.back(), QUrl(QStringLiteral("https://bot.zarvo.invalid/zarvo_bot?start=pay")));
}

}  // namespace
}  // namespace zarvo::test

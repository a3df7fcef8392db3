// The home page and its connection button offscreen over the real connection stack: the stand-in
// core, a real profile database, the connection state machine and the active outbound.

#include "core/app_info/app_info.h"
#include "core/localization/translations_provider.h"
#include "core/theme/breakpoint.h"
#include "features/app/widget/bottom_sheets_notifier.h"
#include "features/connection/connection_test_env.h"
#include "features/home/overview/home_page.h"
#include "features/home/widget/app_version_label.h"
#include "features/home/widget/connection_button.h"
#include "features/home/widget/connection_circle.h"
#include "features/home/widget/world_map_backdrop.h"
#include "features/profile/widget/main_profile_tile.h"
#include "features/proxy/data/proxy_repository.h"
#include "features/proxy/notifier/active_proxy_notifier.h"
#include "features/tolvane/widget/country_card.h"
#include "features/tolvane/widget/edition_places.h"
#include "singbox/options/config_options.h"
#include "ui/widget/keyboard_focus_ring.h"
#include "ui/overlay/overlay_layer.h"
#include "ui/overlay/overlay_panel.h"
#include "ui/theme/color_scheme.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace zarvo::test {
namespace {

class HomePageTest : public ConnectionStackTest {
protected:
    // As the shell binds them: the sheets and the edition's places.
    std::vector<state::Override> moreOverrides() override { return {appSheetsOverride(), editionPlacesOverride()}; }
    void SetUp() override {
        ui::Animations::setEnabled(false);
        ConnectionStackTest::SetUp();
        if (HasFatalFailure()) return;
        _keep = container->listen(connectionNotifierProvider, [](const auto&, const auto&) {});
        ASSERT_TRUE(waitForConnection(ConnectionStatus::disconnected()));
        ASSERT_TRUE(waitUntil([&] { return container->read(translationsProvider).hasValue(); }));
    }
    void TearDown() override {
        _keep = {};
        ConnectionStackTest::TearDown();
        ui::Animations::setEnabled(true);
    }

    // Dialogs and sheets open on this window's overlay.
    ui::OverlayLayer* withOverlay() {
        window.resize(900, 700);
        auto* layer = new ui::OverlayLayer(&window);
        window.show();
        container->read(ui::rootNavKeyProvider)->layer = layer;
        return layer;
    }
    state::AsyncValue<tcore::OutboundInfo> active() { return container->read(activeProxyNotifierProvider); }
    // Measures the profile's outbound, selected, as `delay` ms.
    void measure(int delay) {
        const auto proxies = container->read(proxyRepositoryProvider);
        ASSERT_TRUE(run(proxies->selectProxy(QStringLiteral("select"), QStringLiteral("Alpha"))).has_value());
        core({{"cmd", "scriptDelays"}, {"delays", {{"Alpha", delay}}}});
        ASSERT_TRUE(run(proxies->urlTest(QString())).has_value());
        ASSERT_TRUE(waitUntil([&] {
            return active().isData() && active().requireValue().tag() == "Alpha" && active().requireValue().urltestdelay() == delay;
        }));
    }

    QWidget window;

private:
    state::Subscription _keep;
};

TEST_F(HomePageTest, TheButtonFollowsTheConnectionAndTheDelayOfTheActiveOutbound) {
    addProfile(QStringLiteral("Alpha"));
    ConnectionButton button(*container);
    EXPECT_EQ(button.label(), QStringLiteral("Tap to connect"));
    EXPECT_EQ(button.circle()->color(), QColor::fromRgba(0xFFE5484D));
    EXPECT_EQ(button.circle()->accessibleName(), QStringLiteral("Tap to connect"));
    EXPECT_FALSE(button.circle()->showsStatusIcon());

    dialogs->answers = {true};  // the experimental notice
    QTest::mouseClick(button.circle(), Qt::LeftButton);
    ASSERT_TRUE(waitForConnection(ConnectionStatus::connected()));
    ASSERT_TRUE(waitUntil([&] { return active().isData() && !active().requireValue().tag().empty(); }));
    EXPECT_EQ(dialogs->calls, QStringList{QStringLiteral("experimental")});

    const struct {
        int delay;
        const char* label;
        QRgb color;
    } table[] = {{0, "Connecting...", 0xFFFF9800}, {1, "Connected", 0xFF5CD65C}, {64999, "Connected", 0xFF5CD65C},
                 {65000, "Connecting...", 0xFFFF9800}, {70000, "Connecting...", 0xFFFF9800}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.delay);
        if (row.delay > 0) measure(row.delay);
        EXPECT_EQ(button.label(), QString::fromUtf8(row.label));
        EXPECT_EQ(button.circle()->color(), QColor::fromRgba(row.color));
        EXPECT_TRUE(button.circle()->pressable());
        EXPECT_EQ(button.circle()->scale(), 1.0);
    }
    // With the preference on, the circle shows the status icon instead of the logo.
    container->notifier(singbox::ConfigOptions::buttonShowStatusIcons)->update(true);
    EXPECT_TRUE(button.circle()->showsStatusIcon());
    EXPECT_EQ(button.buttonState().icon, QStringLiteral("error"));

    // A press while connected disconnects; a circle that takes no press looks disabled.
    QTest::mouseClick(button.circle(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !button.circle()->pressable() || button.label() == u"Tap to connect"; }));
    if (!button.circle()->pressable()) {
        EXPECT_EQ(button.circle()->scale(), 0.88);
        QTest::mouseClick(button.circle(), Qt::LeftButton);
    }
    ASSERT_TRUE(waitForConnection(ConnectionStatus::disconnected()));
    EXPECT_EQ(button.label(), QStringLiteral("Tap to connect"));
    EXPECT_EQ(dialogs->calls, QStringList{QStringLiteral("experimental")});
}

TEST_F(HomePageTest, APressWithoutAProfileAsksForOneOpensTheAddSheetAndStillToggles) {
    ui::OverlayLayer* layer = withOverlay();
    ConnectionButton button(*container);
    dialogs->answers = {true};
    QTest::mouseClick(button.circle(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return logs.contains(QStringLiteral("ConnectionNotifier"), QStringLiteral("no active profile, not connecting")); }));
    EXPECT_EQ(dialogs->calls, (QStringList{QStringLiteral("noActiveProfile"), QStringLiteral("experimental")}));
    ASSERT_NE(layer->top(), nullptr);
    EXPECT_EQ(layer->top()->objectName(), QStringLiteral("addProfileModal"));

    // Declining the experimental notice stops before the toggle.
    layer->top()->dismiss();
    const int toggles = logs.count(QStringLiteral("ConnectionNotifier"), QStringLiteral("no active profile, not connecting"));
    dialogs->calls.clear();
    QTest::mouseClick(button.circle(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialogs->calls.size() == 2; }));
    drainEvents();
    EXPECT_EQ(logs.count(QStringLiteral("ConnectionNotifier"), QStringLiteral("no active profile, not connecting")), toggles);
}

TEST_F(HomePageTest, ThePageShowsTheActiveProfileAndLeadsToTheSettingsAndProfiles) {
    int settings = 0;
    int profilesRoute = 0;
    HomePage page(*container, {[&] { ++settings; }, [&] { ++profilesRoute; }, {}, {}});
    page.resize(420, 800);
    page.show();
    // Without an active profile the access notice's place comes first, not a tile.
    EXPECT_EQ(page.profileTile(), nullptr);
    for (const char* name : {"zarvoAccessNoticeSlot", "countryCardSlot"})
        EXPECT_NE(page.slot(QString::fromLatin1(name)), nullptr) << name;
    // The country card has its place, automatic with no servers yet.
    auto* country = page.findChild<CountryCard*>();
    ASSERT_NE(country, nullptr);
    EXPECT_EQ(country->parentWidget(), page.slot(QStringLiteral("countryCardSlot")));
    EXPECT_TRUE(country->isVisibleTo(&page));
    ASSERT_TRUE(waitUntil([&] { return country->status() == u"список серверов появится после загрузки настроек"; }));
    EXPECT_EQ(country->title(), u"Страна: авто");

    const ProfileEntity alpha = addProfile(QStringLiteral("Alpha"));
    ASSERT_TRUE(waitUntil([&] { return page.profileTile() != nullptr; }));
    MainProfileTile* tile = page.profileTile();
    EXPECT_EQ(tile->profile().id(), alpha.id());
    EXPECT_EQ(tile->updateButton(), nullptr);  // a local profile has no action area
    EXPECT_EQ(tile->content()->accessibleName(), QStringLiteral("View all profiles"));
    EXPECT_EQ(tile->trafficText(), QString());

    // Wide: the profiles route; mobile: the profiles sheet.
    container->notifier(activeBreakpointNotifierProvider)->update(Breakpoints::desktop);
    QTest::mouseClick(tile->content(), Qt::LeftButton);
    EXPECT_EQ(profilesRoute, 1);
    ui::OverlayLayer* layer = withOverlay();
    container->notifier(activeBreakpointNotifierProvider)->update(Breakpoints::mobile);
    QTest::mouseClick(tile->content(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return layer->top() != nullptr; }));
    EXPECT_EQ(layer->top()->objectName(), QStringLiteral("profilesModal"));
    EXPECT_EQ(profilesRoute, 1);
    // Closed again, so that the tap's work ends within the test.
    layer->top()->dismiss();
    ASSERT_TRUE(waitUntil([&] { return layer->top() == nullptr; }));
    drainEvents();

    // The menu button and a long press on the title open the settings; a short tap does not.
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("home_menu_button")), Qt::LeftButton);
    EXPECT_EQ(settings, 1);
    auto* title = page.findChild<QWidget*>(QStringLiteral("homeTitle"));
    QTest::mouseClick(title, Qt::LeftButton);
    scheduler.advance(std::chrono::milliseconds(HomePage::kLongPressMs));
    EXPECT_EQ(settings, 1);
    QTest::mousePress(title, Qt::LeftButton);
    scheduler.advance(std::chrono::milliseconds(HomePage::kLongPressMs));
    QTest::mouseRelease(title, Qt::LeftButton);
    EXPECT_EQ(settings, 2);
}

// Whether `widget` looks different with the keyboard focus than without it.
bool focusShows(QWidget* widget) {
    const QImage focused = widget->grab().toImage();
    QWidget* holder = widget->window();
    holder->setFocus(Qt::OtherFocusReason);
    const QImage plain = widget->grab().toImage();
    widget->setFocus(Qt::TabFocusReason);
    return focused != plain;
}

// Tabs from `first` until the focus comes back to it; each stop must lie no higher on the screen
// than the one before and look different with the focus than without it. Yields the stops' names.
QStringList tabCycle(QWidget* window, QWidget* first) {
    window->setFocus(Qt::OtherFocusReason);
    first->setFocus(Qt::TabFocusReason);
    QStringList stops;
    int lastTop = -1;
    for (int i = 0; i < 30; ++i) {
        QWidget* at = QApplication::focusWidget();
        if (!at) break;
        if (!stops.isEmpty() && at == first) return stops;
        stops << at->objectName();
        const int top = at->mapTo(window, QPoint(0, 0)).y();
        EXPECT_GE(top, lastTop) << "out of screen order: " << stops.join(QStringLiteral(" ")).toStdString();
        lastTop = top;
        EXPECT_TRUE(focusShows(at)) << "no visible focus on " << at->objectName().toStdString();
        QTest::keyClick(at, Qt::Key_Tab);
    }
    ADD_FAILURE() << "Tab never came back: " << stops.join(QStringLiteral(" ")).toStdString();
    return stops;
}

TEST_F(HomePageTest, TabFollowsTheScreenWithAVisibleFocusAndTheButtonKeepsItThroughItsStates) {
    HomePage page(*container, {[] {}, [] {}, {}, {}}, &window);
    window.setFocusPolicy(Qt::ClickFocus);  // somewhere for the focus to be while a stop is drawn without it
    const auto scheme = ui::ColorScheme::fromSeed(QColor(0x29, 0x3C, 0xA0), false);
    window.setPalette(ui::palette(scheme));
    window.setStyleSheet(ui::styleSheet(scheme, QString()));
    ui::markKeyboardFocusEverywhere();  // as the app does: the sheet draws rings from the keyboard's mark
    window.resize(420, 900);
    page.resize(420, 900);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The profile tile comes after the page was built.
    addProfile(QStringLiteral("Alpha"));
    ASSERT_TRUE(waitUntil([&] { return page.profileTile() != nullptr; }));
    drainEvents();

    auto* menu = page.findChild<QPushButton*>(QStringLiteral("home_menu_button"));
    const QStringList stops = tabCycle(&window, menu);
    for (const char* name : {"profileTileContent", "countryCard", "home_connection_button"})
        EXPECT_TRUE(stops.contains(QString::fromLatin1(name))) << name << " in " << stops.join(QStringLiteral(" ")).toStdString();

    // Space connects and, once connected, disconnects: the focus never leaves the button.
    ConnectionCircle* circle = page.connectionButton()->circle();
    circle->setFocus(Qt::TabFocusReason);
    // The focus shows as a ring: the white face between the ring and the logo stays white.
    const QImage focusedShot = circle->grab().toImage();
    const QPoint face = circle->rect().center() - QPoint(0, ConnectionCircle::kDiameter / 2 - 18);
    EXPECT_EQ(QColor(focusedShot.pixel(face)), scheme.connectionFace);
    int focusMoves = 0;
    auto watch = QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget*) { ++focusMoves; });
    dialogs->answers = {true};  // the experimental notice
    QTest::keyClick(circle, Qt::Key_Space);
    ASSERT_TRUE(waitForConnection(ConnectionStatus::connected()));
    ASSERT_TRUE(waitUntil([&] { return circle->pressable(); }));
    QObject::disconnect(watch);
    EXPECT_EQ(focusMoves, 0);
    EXPECT_EQ(QApplication::focusWidget(), circle);

    // Connected, the outbound's parts join the cycle in their places.
    ASSERT_TRUE(waitUntil([&] { return page.findChild<QWidget*>(QStringLiteral("activeProxyFooter"))->isVisible(); }));
    const QStringList connected = tabCycle(&window, menu);
    EXPECT_TRUE(connected.contains(QStringLiteral("activeProxyFooter"))) << connected.join(QStringLiteral(" ")).toStdString();

    circle->setFocus(Qt::TabFocusReason);
    focusMoves = 0;
    watch = QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget*) { ++focusMoves; });
    QTest::keyClick(circle, Qt::Key_Space);
    ASSERT_TRUE(waitForConnection(ConnectionStatus::disconnected()));
    ASSERT_TRUE(waitUntil([&] { return circle->pressable(); }));
    QObject::disconnect(watch);
    EXPECT_EQ(focusMoves, 0);
    EXPECT_EQ(QApplication::focusWidget(), circle);
}

TEST_F(HomePageTest, ARemoteMainTileUpdatesOnceAtATimeAndShowsItsFigures) {
    RemoteProfileEntity remote;
    remote.id = QStringLiteral("r1");
    remote.active = true;
    remote.name = QStringLiteral("Europe Plus");
    remote.url = server.url(QStringLiteral("/sub"));
    SubscriptionInfo info;
    info.upload = 1LL << 30;
    info.download = 1LL << 30;
    info.total = 10LL << 30;
    info.expire = QDateTime(QDate(2027, 1, 31), QTime(0, 0));
    remote.subInfo = info;
    const QDateTime now(QDate(2027, 1, 21), QTime(12, 0));
    MainProfileTile tile(*container, ProfileEntity(remote), {[] {}, [now] { return now; }});
    ASSERT_NE(tile.updateButton(), nullptr);
    EXPECT_EQ(tile.updateButton()->toolTip(), QStringLiteral("Update profile"));
    EXPECT_EQ(tile.trafficText(), QStringLiteral("2GiB / 10GiB"));
    EXPECT_EQ(tile.remainingText(), QStringLiteral("9 days remaining"));

    // While the update runs the button is disabled, and a second tap starts nothing.
    SubscriptionServer::Route stalled;
    stalled.stall = true;
    server.serve("/sub", stalled);
    QTest::mouseClick(tile.updateButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return server.hits("/sub") == 1; }));
    EXPECT_FALSE(tile.updateButton()->isEnabled());
    QTest::mouseClick(tile.updateButton(), Qt::LeftButton);
    QTest::qWait(100);
    EXPECT_EQ(server.hits("/sub"), 1u);
}

TEST_F(HomePageTest, ABlankVersionHidesTheBadge) {
    const struct {
        const char* version;
        Environment environment;
        bool shown;
    } table[] = {{"1.2.3", Environment::prod, true}, {"", Environment::prod, false}, {" ", Environment::prod, false}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.version);
        AppInfoEntity info;
        info.version = QString::fromLatin1(row.version);
        info.environment = row.environment;
        state::Container own({sharedPreferencesProvider.overrideWithValue(store), appInfoProvider.overrideWithValue(info)});
        AppVersionLabel badge(own);
        ASSERT_TRUE(waitUntil([&] { return own.read(appInfoProvider).hasValue(); }));
        drainEvents();
        EXPECT_EQ(!badge.isHidden(), row.shown);
        if (row.shown) {
            EXPECT_EQ(badge.text(), QStringLiteral("1.2.3"));
        }
    }
}

// The colours of a strip at the page's left edge, below the bar and beside the centred content,
// where only the background and the map's dots are painted: the background's count first.
struct Strip {
    QRgb background = 0;
    QList<QRgb> others;
};
Strip stripOf(QWidget& page) {
    const QImage shot = page.grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 80; y < shot.height() - 40; ++y)
        for (int x = 4; x < 150; ++x) ++counts[shot.pixel(x, y)];
    Strip strip;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > counts.value(strip.background)) strip.background = it.key();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.key() != strip.background) strip.others << it.key();
    return strip;
}

TEST_F(HomePageTest, TheWorldMapArrivesFromItsWorkerFollowsResizesAndTheTheme) {
    HomePage page(*container, {[] {}, [] {}, {}, {}}, &window);
    const auto light = ui::ColorScheme::fromSeed(QColor(0x29, 0x3C, 0xA0), false);
    window.setPalette(ui::palette(light));
    window.setStyleSheet(ui::styleSheet(light, QString()));
    window.resize(1000, 560);
    page.resize(1000, 560);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return page.mapReady(); }));
    // Light: grey dots, darker than the page.
    Strip strip = stripOf(page);
    ASSERT_FALSE(strip.others.isEmpty());
    for (QRgb dot : strip.others) EXPECT_LT(qGray(dot), qGray(strip.background));

    // A new size paints the image it has, scaled, and renders the exact size once the size stays.
    page.resize(1100, 600);
    EXPECT_FALSE(page.mapReady());
    EXPECT_FALSE(stripOf(page).others.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return page.mapReady(); }));

    // Dark: the theme changed while the page is shown renders light dots.
    const auto dark = ui::ColorScheme::fromSeed(QColor(0x29, 0x3C, 0xA0), true);
    window.setPalette(ui::palette(dark));
    window.setStyleSheet(ui::styleSheet(dark, QString()));
    EXPECT_FALSE(page.mapReady());
    ASSERT_TRUE(waitUntil([&] { return page.mapReady(); }));
    strip = stripOf(page);
    ASSERT_FALSE(strip.others.isEmpty());
    for (QRgb dot : strip.others) EXPECT_GT(qGray(dot), qGray(strip.background));

    // Settled, nothing is left running that would repaint the idle page.
    WorldMapBackdrop::waitForRenders();
    drainEvents();
    EXPECT_TRUE(page.mapReady());
    for (QTimer* timer : page.findChild<WorldMapBackdrop*>()->findChildren<QTimer*>()) EXPECT_FALSE(timer->isActive());
}

TEST_F(HomePageTest, APageGoneWhileItsMapRendersDropsTheImage) {
    window.resize(900, 700);
    for (int i = 0; i < 4; ++i) {
        auto* page = new HomePage(*container, {[] {}, [] {}, {}, {}}, &window);
        page->resize(713 + 31 * i, 500);
        (void)page->grab();  // the first paint of a new page starts its render
        EXPECT_FALSE(page->mapReady());
        delete page;
    }
    WorldMapBackdrop::waitForRenders();
    drainEvents();
    // A page made after them still gets its map.
    HomePage page(*container, {[] {}, [] {}, {}, {}}, &window);
    page.resize(777, 500);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return page.mapReady(); }));
}

}  // namespace
}  // namespace zarvo::test

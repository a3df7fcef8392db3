// The country views offscreen over the real countries state: the configured servers are fixed per
// test and measured with real TCP connects on loopback while the connection is down.

#include "features/tolvane/widget/ai_chip.h"
#include "features/tolvane/widget/country_card.h"
#include "features/tolvane/widget/country_picker.h"
#include "features/tolvane/widget/country_settings_tile.h"
#include "features/tolvane/widget/landmark_card.h"
#include "features/tolvane/widget/landmark_flag.h"
#include "features/tolvane/widget/ping_badge.h"
#include "features/tolvane/widget/selectable_tile.h"

#include "core/state/one_shot.h"
#include "features/connection/notifier/service_running.h"
#include "features/tolvane/country/zarvo_country_notifier.h"
#include "support/overlay_kit.h"
#include "ui/theme/color_scheme.h"
#include "ui/theme/theme.h"

#include "core/theme/app_theme.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace zarvo::test {
namespace {

// Builds server entries on loopback and shows the country widgets over them: the picker sheet, the
// card, the settings tile, the ping badge and the landmark flag. open() makes a window whose
// server list stays pending until a test sets `servers->ready`, so loading, filled, empty and
// failed states can each be held and checked. One port listens and one is closed, which makes
// probe results predictable without a network. Timed behaviour runs on a manual clock where exact
// milliseconds matter, and TearDown finishes the started work before it drops the window.
ZarvoServer configured(const QString& code, int n, quint16 port) {
    ZarvoServer s;
    // The number keeps servers of one country apart: LV with 1 and 2 gives "Зарво-LV-1-vless" and
    // "Зарво-LV-2-vless".
    s.tag = QStringLiteral("Зарво-%1-%2-vless").arg(code).arg(n);
    s.code = code;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    return s;
}

// The configured servers, handed over when the test says so.
struct ServerList {
    // May be filled before a window asks, as with the failing list, or after. TearDown sets it
    // once more, so setting a list that is already there has to be accepted.
    state::OneShot<std::vector<ZarvoServer>> ready;
};

class CountryViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The switch is global, not part of the window, so TearDown turns it on again for later
        // tests.
        ui::Animations::setEnabled(false);
        // With no port given, the system picks a free one. The listening socket completes connects
        // by itself, so no test has to accept them.
        ASSERT_TRUE(answering.listen(QHostAddress::LocalHost));
        // Taken while the server already holds its port, so the two cannot be the same.
        closedPort = freeLoopbackPort();
    }
    // `env` is null when a test opened no window, as with the badges, or dropped it itself, as the
    // ping button test does. Then only the animation switch is left to restore.
    void TearDown() override {
        // The work the views started (the configured servers, a pass of probes) ends before the
        // window goes: a coroutine still waiting when the program ends is never freed.
        if (env) {
            // Tests such as the settings tile's never hand over a list. The empty one wakes the
            // provider's coroutine so that it can finish.
            servers->ready.set(std::vector<ZarvoServer>{});
            EXPECT_TRUE(waitUntil([&] { return !env->container->read(zarvoProbeProvider).isLoading(); }));
            // An open picker's ping button is busy until its measurement and the tail after it end.
            EXPECT_TRUE(waitUntil([&] {
                const auto sheets = env->window.findChildren<CountryPickerSheet*>();
                return std::none_of(sheets.begin(), sheets.end(), [](const CountryPickerSheet* sheet) { return sheet->busy(); });
            }));
            drainEvents();
            env.reset();
        }
        ui::Animations::setEnabled(true);
    }

    // A window whose container is disconnected and reads its configured servers from `servers`.
    void open(std::vector<state::Override> more = {}, state::Scheduler* scheduler = nullptr) {
        // The provider holds its own reference to the list, so a test may point `servers` at
        // another one without changing what an open window waits for.
        auto list = servers;
        // Reported as not running, so the views take their disconnected path: direct connects and
        // the texts that go with them.
        more.push_back(serviceRunningProvider.overrideWithValue(false));
        more.push_back(zarvoCountryGuardProvider.overrideWithValue(nullptr));
        more.push_back(zarvoConfigServersProvider.overrideWith([list](state::Ref&) -> QCoro::Task<std::vector<ZarvoServer>> {
            // A coroutine lambda reaches its captures through the lambda object, not its own
            // frame. Copying `ready` into a local before the first suspension means nothing after
            // the wait goes through `list`. The copy shares its result with the original, which is
            // how a later set() wakes it.
            const auto ready = list->ready;
            std::vector<ZarvoServer> value = co_await ready;
            co_return value;
        }));
        // The new window is complete before the old one, if there is one, is destroyed; pointers
        // into the old window are dead after this line.
        env = std::make_unique<OverlayWindow>(QSize{900, 800}, std::move(more), scheduler);
    }
    CountryPickerSheet* openPicker() {
        // Started but not waited for, because the sheet stays open while the test works with it. A
        // timeout, or another kind of panel on top, gives null.
        env->run(showCountryPicker(*env->container));
        if (!waitUntil([&] { return env->layer->top() != nullptr; })) return nullptr;
        return qobject_cast<CountryPickerSheet*>(env->layer->top());
    }
    // Two servers in Latvia (one answers), one in Germany (does not answer).
    std::vector<ZarvoServer> threeServers() const {
        // Germany stands between the two Latvian servers, so the grouping has to gather entries
        // that are not neighbours.
        return {configured(QStringLiteral("LV"), 1, answering.serverPort()), configured(QStringLiteral("DE"), 1, closedPort),
                configured(QStringLiteral("LV"), 2, closedPort)};
    }
    // Reads the stored code; an empty string means the automatic choice.
    QString chosen() const { return env->container->read(zarvoCountryPref); }

    QTcpServer answering;
    quint16 closedPort = 0;
    std::shared_ptr<ServerList> servers = std::make_shared<ServerList>();
    std::unique_ptr<OverlayWindow> env;
};

TEST_F(CountryViewsTest, ThePickerShowsTheMeasuredCountriesAndChoosesWithoutClosing) {
    open();
    CountryPickerSheet* sheet = openPicker();
    ASSERT_NE(sheet, nullptr);
    // The list has not been handed over yet, so the loading state holds for as long as these
    // checks need it.
    EXPECT_TRUE(sheet->loadingShown());
    EXPECT_EQ(sheet->autoTile(), nullptr);
    EXPECT_TRUE(sheet->countryTiles().empty());
    EXPECT_EQ(sheet->footer(), QString());

    servers->ready.set(threeServers());
    // Three servers make two tiles, one for each country.
    ASSERT_TRUE(waitUntil([&] { return sheet->countryTiles().size() == 2; }));
    EXPECT_FALSE(sheet->loadingShown());
    // Sorted by name; until the probes end, "…".
    const auto tiles = sheet->countryTiles();
    EXPECT_EQ(tiles[0]->title(), u"Германия");
    EXPECT_EQ(tiles[1]->title(), u"Латвия");
    // The first Latvian server points at the listening port and the second at the closed one,
    // hence one of two. The German tile is compared next without a wait of its own, so the results
    // of a pass have to arrive together.
    ASSERT_TRUE(waitUntil([&] { return tiles[1]->subtitle() == u"Рига · 2 сервера · отвечают 1 из 2"; }))
        << tiles[1]->subtitle().toStdString();
    EXPECT_EQ(tiles[0]->subtitle(), u"Берлин · 1 сервер · отвечают 0 из 1");
    EXPECT_EQ(tiles[0]->badge()->text(), u"нет ответа");
    // The time differs from run to run, so only the unit is compared.
    EXPECT_TRUE(tiles[1]->badge()->text().endsWith(u" мс"));
    EXPECT_TRUE(qobject_cast<LandmarkFlag*>(tiles[1]->leading()));

    SelectableTile* automatic = sheet->autoTile();
    ASSERT_NE(automatic, nullptr);
    EXPECT_EQ(automatic->title(), u"Авто");
    EXPECT_EQ(automatic->subtitle(), u"самый быстрый сервер, страна может меняться");
    // isHidden() reports an explicit hide, whatever the state of the parents. Without a connection
    // there is no automatic server whose delay could be shown.
    EXPECT_TRUE(automatic->badge()->isHidden());
    EXPECT_TRUE(automatic->selected());
    EXPECT_FALSE(tiles[1]->selected());
    EXPECT_EQ(sheet->footer(),
              u"Пока не подключены, показываем отклик сервера напрямую. «Нет ответа» — адрес заблокирован у вашего "
              u"провайдера, приложение при подключении обойдёт его. Подержите палец на флаге — покажем достопримечательность.");

    // Aimed at the middle of the tile, away from the flag, which handles presses itself and gets
    // its own click below.
    QTest::mouseClick(tiles[1], Qt::LeftButton, {}, QPoint(tiles[1]->width() / 2, tiles[1]->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return chosen() == u"LV" && tiles[1]->selected(); }));
    EXPECT_FALSE(automatic->selected());
    EXPECT_EQ(env->layer->top(), sheet);  // choosing leaves the sheet open
    // A short press on the flag is a press on its tile.
    auto* flag = static_cast<LandmarkFlag*>(tiles[0]->leading());
    QTest::mouseClick(flag, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return chosen() == u"DE"; }));

    QTest::mouseClick(automatic, Qt::LeftButton, {}, QPoint(10, 10));
    // Going back to automatic stores the empty code.
    ASSERT_TRUE(waitUntil([&] { return chosen().isEmpty() && automatic->selected(); }));
}

TEST_F(CountryViewsTest, ThePickerTellsOfAFailedOrEmptyList) {
    open();
    CountryPickerSheet* sheet = openPicker();
    ASSERT_NE(sheet, nullptr);
    servers->ready.set(std::vector<ZarvoServer>{});
    ASSERT_TRUE(waitUntil([&] { return !sheet->placeholderText().isEmpty(); }));
    EXPECT_EQ(sheet->placeholderText(),
              u"Серверов пока нет — настройки ещё не загрузились. Проверьте интернет и попробуйте позже.");
    // An empty list is still an answer, so the automatic choice stays on offer; after a failure it
    // does not.
    ASSERT_NE(sheet->autoTile(), nullptr);
    EXPECT_TRUE(sheet->countryTiles().empty());

    auto failing = std::make_shared<ServerList>();
    // Failed before the window opens: the exception comes out of the co_await in the provider and
    // its text reaches the placeholder.
    failing->ready.fail(std::make_exception_ptr(std::runtime_error("no file")));
    servers = failing;
    // The first window's list was already handed over, so its coroutine is not left waiting when
    // that window goes. The old `sheet` goes with it and is fetched again.
    open();
    sheet = openPicker();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !sheet->placeholderText().isEmpty(); }));
    EXPECT_TRUE(sheet->placeholderText().startsWith(u"Не удалось получить список: ")) << sheet->placeholderText().toStdString();
    EXPECT_TRUE(sheet->placeholderText().contains(u"no file"));
    EXPECT_EQ(sheet->autoTile(), nullptr);
    EXPECT_FALSE(sheet->loadingShown());
}

TEST_F(CountryViewsTest, WhileConnectedTheAutomaticTileNamesTheCountryInUse) {
    // The whole state is supplied ready-made, so no server has to be reached; that is why the
    // German one can have port 0.
    ZarvoCountriesState running;
    running.running = true;
    running.activeCode = QStringLiteral("DE");
    ZarvoServer de = configured(QStringLiteral("DE"), 1, 0);
    de.delay = 90;
    running.countries = groupByCountry({de});
    ZarvoServer automatic;
    automatic.tag = QStringLiteral("auto");
    // Different from the country's 90, so a badge showing 95 proves that the delay comes from the
    // automatic server.
    automatic.delay = 95;
    automatic.selected = true;
    running.autoServer = automatic;
    open({zarvoCountriesProvider.overrideWithValue(state::AsyncValue<ZarvoCountriesState>::data(running))});
    CountryPickerSheet* sheet = openPicker();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->autoTile(), nullptr);
    EXPECT_EQ(sheet->autoTile()->subtitle(),
              QStringLiteral("самый быстрый сервер · сейчас ") + ZarvoCountry::byCode(QStringLiteral("DE")).flagEmoji() +
                  QStringLiteral(" Германия"));
    ASSERT_FALSE(sheet->autoTile()->badge()->isHidden());
    EXPECT_EQ(sheet->autoTile()->badge()->delay(), 95);
    EXPECT_TRUE(sheet->footer().startsWith(u"Пинг измерен через VPN — так его видят сайты."));
}

TEST_F(CountryViewsTest, ThePingButtonCannotBePressedAgainUntilTheRefreshAndItsTailAreOver) {
    // The override counts through a reference, so this variable, like the clock, has to outlive
    // the window.
    int probes = 0;
    state::ManualScheduler clock;
    open({zarvoProbeProvider.overrideWith([&probes](state::Ref&) -> QCoro::Task<QHash<QString, int>> {
              ++probes;
              co_return QHash<QString, int>{};
          })},
         &clock);
    servers->ready.set(threeServers());
    CountryPickerSheet* sheet = openPicker();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sheet->countryTiles().size() == 2 && probes > 0; }));
    // Opening the sheet may probe on its own, so later counts are taken relative to this one.
    const int opened = probes;

    QPushButton* ping = sheet->pingButton();
    EXPECT_EQ(ping->toolTip(), u"Проверить пинг");
    QTest::mouseClick(ping, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return probes == opened + 1; }));
    EXPECT_TRUE(sheet->busy());
    EXPECT_FALSE(ping->isEnabled());
    EXPECT_FALSE(sheet->findChild<QWidget*>(QStringLiteral("countryPingSpinner"))->isHidden());
    QTest::mouseClick(ping, Qt::LeftButton);
    // Calls the refresh directly, past the disabled button: the sheet itself has to ignore it
    // while busy.
    sheet->refreshPing();
    // The tail lasts 600 ms: at 599 the sheet is still busy, and the single millisecond below
    // releases it.
    clock.advance(std::chrono::milliseconds(599));
    drainEvents();
    EXPECT_TRUE(sheet->busy());
    EXPECT_EQ(probes, opened + 1);

    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(waitUntil([&] { return !sheet->busy(); }));
    EXPECT_TRUE(ping->isEnabled());
    QTest::mouseClick(ping, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return probes == opened + 2; }));
    // And free again once its tail is over.
    ASSERT_TRUE(waitUntil([&] {
        // Advances in small steps on every poll, because the tail's timer may be set only after
        // some events have run; one jump of 600 ms could come too early.
        clock.advance(std::chrono::milliseconds(100));
        return !sheet->busy();
    }));
    env.reset();  // before the clock it runs on
}

TEST_F(CountryViewsTest, TheCardNamesTheCountryAndOpensThePicker) {
    open();
    // Has a parent but lives on the stack: it is destroyed when the test body ends, before
    // TearDown drops the window, so the window does not delete it.
    CountryCard card(*env->container, &env->window);
    card.resize(420, 72);
    card.show();
    // Automatic, nothing known yet.
    EXPECT_EQ(card.title(), u"Страна: авто");
    EXPECT_EQ(card.status(), u"список серверов появится после загрузки настроек");
    EXPECT_EQ(card.badge(), nullptr);
    EXPECT_EQ(card.chip(), nullptr);
    EXPECT_TRUE(card.flag()->isHidden());

    servers->ready.set(threeServers());
    // The list alone changes this line; with the automatic choice it does not wait for a probe.
    ASSERT_TRUE(waitUntil([&] { return card.status() == u"самый быстрый сервер · нажмите, чтобы выбрать страну"; }));
    // A chosen country without servers now.
    env->container->notifier(zarvoCountryPref)->update(QStringLiteral("FR"));
    ASSERT_TRUE(waitUntil([&] { return card.title() == u"Франция"; }));
    EXPECT_EQ(card.status(), u"серверов этой страны сейчас нет — выберите другую");
    EXPECT_EQ(card.badge(), nullptr);
    // The chip belongs to the country, not to its servers, so it shows even with none available,
    // while the badge has no delay to show.
    ASSERT_NE(card.chip(), nullptr);
    EXPECT_TRUE(card.chip()->aiFriendly());

    env->container->notifier(zarvoCountryPref)->update(QStringLiteral("LV"));
    ASSERT_TRUE(waitUntil([&] { return card.status() == u"Рига · 2 сервера · отклик сервера"; }));
    EXPECT_FALSE(card.flag()->isHidden());
    EXPECT_EQ(card.flag()->country().code, u"LV");
    // One Latvian server fails and the other answers, and the badge has to take the answer. Zero
    // would mean not measured, and kNoAnswerDelay is the bound from which a delay is no answer.
    ASSERT_TRUE(waitUntil([&] { return card.badge() && card.badge()->delay() > 0 && card.badge()->delay() < kNoAnswerDelay; }));

    // Half the height of 72, and far enough along the 420 width to miss the flag.
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(200, 36));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<CountryPickerSheet*>(env->layer->top()) != nullptr; }));
}

TEST_F(CountryViewsTest, TheSettingsTileShowsTheChoiceAndOpensThePicker) {
    open();
    CountrySettingsTile tile(*env->container, &env->window);
    tile.show();
    EXPECT_EQ(tile.title(), u"Страна подключения");
    EXPECT_EQ(tile.subtitle(), u"Авто — самый быстрый сервер");
    EXPECT_TRUE(tile.flag()->isHidden());
    // No server list is handed over in this test: the name and the flag come from the stored code
    // alone.
    env->container->notifier(zarvoCountryPref)->update(QStringLiteral("LV"));
    ASSERT_TRUE(waitUntil([&] { return tile.subtitle() == u"Латвия · сохранена, включается при каждом подключении"; }));
    EXPECT_FALSE(tile.flag()->isHidden());
    EXPECT_EQ(tile.flag()->country().code, u"LV");
    tile.click();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<CountryPickerSheet*>(env->layer->top()) != nullptr; }));
}

TEST_F(CountryViewsTest, BadgesColourAndBarTheirDelay) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const auto scheme = ui::ColorScheme::fromSeed(QColor::fromRgba(kThemeSeedColor), dark);
        const QColor green = dark ? QColor(0x76, 0xFF, 0x03) : QColor(0x38, 0x8E, 0x3C);
        const QColor orange(0xF5, 0x7C, 0x00);
        QPalette palette;
        // The badge gets no theme argument, only a palette; light text stands for the dark theme
        // and has to select the brighter green.
        palette.setColor(QPalette::Text, dark ? Qt::white : Qt::black);
        // The cases sit on both sides of each limit: 149 has three bars and 150 two, 399 two and
        // 400 one. Zero is unmeasured, with no bars in a neutral colour; 65000 also has no bars,
        // but in the error colour.
        const struct {
            int ms;
            int bars;
            QColor colour;
        } cases[] = {{0, 0, scheme.onSurfaceVariant}, {149, 3, green}, {150, 2, orange},
                     {399, 2, orange},               {400, 1, scheme.error}, {65000, 0, scheme.error}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.ms);
            PingBadge badge(c.ms, false);
            badge.setPalette(palette);
            EXPECT_EQ(badge.level(), c.bars);
            EXPECT_EQ(badge.color(), c.colour);
        }
    }
    PingBadge wide(120, false), compact(120, true);
    EXPECT_LT(compact.sizeHint().width(), wide.sizeHint().width());
}

TEST_F(CountryViewsTest, TheFlagShowsItsLandmarkOnHoverAndOnALongPress) {
    open();
    // Declared before the flag that uses it, so it is destroyed after it.
    state::ManualScheduler clock;
    LandmarkFlag latvia(ZarvoCountry::byCode(QStringLiteral("LV")), 48, &env->window, clock);
    // The flag is 48 high in a window of 800, so it ends at 748 and leaves 52 below it, which
    // forces the card to go above.
    latvia.move(420, 700);
    latvia.show();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&latvia, &enter);
    drainEvents();
    ASSERT_NE(latvia.card(), nullptr);
    EXPECT_EQ(latvia.card()->caption(), u"Дом Черноголовых, Рига");
    EXPECT_TRUE(latvia.card()->showsEmoji());  // no picture is packaged
    // Shown at full strength (animations are off here: no fade that could stay at zero).
    const auto* fade = qobject_cast<QGraphicsOpacityEffect*>(latvia.card()->graphicsEffect());
    EXPECT_TRUE(!fade || fade->opacity() == 1.0);
    // A hover card has no timer; it stays until the pointer leaves.
    EXPECT_FALSE(latvia.hidePending());
    // Low in the window: above the flag, inside the window.
    const QRect shown = latvia.card()->geometry();
    EXPECT_LT(shown.bottom(), 700);
    EXPECT_TRUE(env->window.rect().contains(shown));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&latvia, &leave);
    EXPECT_EQ(latvia.card(), nullptr);

    QTest::mousePress(&latvia, Qt::LeftButton);
    // One millisecond short of the long press nothing shows. The next one brings the card up while
    // the button is still down.
    clock.advance(LandmarkFlag::kLongPress - std::chrono::milliseconds(1));
    EXPECT_EQ(latvia.card(), nullptr);
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_NE(latvia.card(), nullptr);
    QTest::mouseRelease(&latvia, Qt::LeftButton);
    // After a long press there may be no pointer to leave the flag, so the card hides by itself
    // after 5000 ms.
    EXPECT_TRUE(latvia.hidePending());
    EXPECT_EQ(latvia.hideInterval(), 5000);
    // A tap anywhere hides it.
    auto* catcher = env->window.findChild<QWidget*>(QStringLiteral("landmarkCatcher"));
    ASSERT_NE(catcher, nullptr);
    QTest::mouseClick(catcher, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(latvia.card(), nullptr);
    // Hiding by a tap also cancels the timer.
    EXPECT_FALSE(latvia.hidePending());

    // No landmark: nothing, by hover or by press; a code of another length shows a globe.
    for (const QString& code : {QStringLiteral("RU"), QStringLiteral("BY"), QStringLiteral("CN"), QStringLiteral("IR"), QStringLiteral("XYZ")}) {
        SCOPED_TRACE(code.toStdString());
        LandmarkFlag none(ZarvoCountry::byCode(code), 48, &env->window);
        none.show();
        QCoreApplication::sendEvent(&none, &enter);
        // Asks for the card directly, as a finished long press would, so no clock has to be
        // advanced.
        none.showCard(LandmarkFlag::kLongPressShow);
        EXPECT_EQ(none.card(), nullptr);
        // Only "XYZ" has a length other than two and shows the globe; the four two-letter codes
        // keep a flag though they have no card.
        EXPECT_EQ(none.showsGlobe(), code.size() != 2);
    }
}

}  // namespace
}  // namespace zarvo::test

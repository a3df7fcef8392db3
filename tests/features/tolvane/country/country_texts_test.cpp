/*
 * Checks the Russian texts and the card position shown by the country screens, calling the
 * functions under test with hand-built values; no container, clock or network takes part. Delays
 * run through the text tests: 0 stands for not measured, 65000 and up for no answer, and what lies
 * between for a real ping. The helpers turn a code and a list of such delays into one country's
 * statistics. The tests compare whole strings, so a changed space or separator fails them.
 */
#include "features/tolvane/country/country_texts.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

ZarvoServer server(const QString& code, int delay) {
    ZarvoServer s;
    s.tag = QStringLiteral("Зарво-") + code + QStringLiteral("-1-vless");
    s.code = code;
    s.delay = delay;
    return s;
}

// Name and city come from byCode, so the expected strings below rest on its table. The servers of
// one call share a tag; only their delays differ.
ZarvoCountryStat stat(const QString& code, std::initializer_list<int> delays) {
    ZarvoCountryStat out{ZarvoCountry::byCode(code), {}};
    for (int d : delays) out.servers.push_back(server(code, d));
    return out;
}

TEST(CountryTextsTest, CountsDelaysAndBars) {
    EXPECT_EQ(serverCountText(1), u"1 сервер");
    EXPECT_EQ(serverCountText(2), u"2 сервера");
    EXPECT_EQ(serverCountText(4), u"4 сервера");
    EXPECT_EQ(serverCountText(5), u"5 серверов");
    // Eleven ends in 1 and still takes the many form, so the last digit alone cannot choose the
    // word.
    EXPECT_EQ(serverCountText(11), u"11 серверов");

    // Each limit is tried on both sides: 149 gives 3 bars and 150 gives 2, 399 gives 2 and 400
    // gives 1, 64999 still shows a number and 65000 does not.
    const struct {
        int ms;
        const char16_t* text;
        int bars;
    } delays[] = {
        {-1, u"…", 0},   {0, u"…", 0},     {1, u"1 мс", 3},           {149, u"149 мс", 3},       {150, u"150 мс", 2},
        {399, u"399 мс", 2}, {400, u"400 мс", 1}, {64999, u"64999 мс", 1}, {65000, u"нет ответа", 0}, {70000, u"нет ответа", 0},
    };
    for (const auto& d : delays) {
        SCOPED_TRACE(d.ms);
        EXPECT_EQ(pingText(d.ms), QString::fromUtf16(d.text));
        EXPECT_EQ(signalLevel(d.ms), d.bars);
    }
}

TEST(CountryTextsTest, TileSubtitlesTellTheCityTheServersAndHowManyAnswered) {
    // 80 and 200 answered, 65000 did not and the two zeros were not measured: 2 of 5. With zeros
    // alone, as in the next call, the answer part is left out.
    EXPECT_EQ(countryTileSubtitle(stat(QStringLiteral("LV"), {80, 200, 65000, 0, 0})), u"Рига · 5 серверов · отвечают 2 из 5");
    EXPECT_EQ(countryTileSubtitle(stat(QStringLiteral("LV"), {0, 0, 0})), u"Рига · 3 сервера");
    // No city: the count comes first; a server without answer counts as measured, not as answering.
    EXPECT_EQ(countryTileSubtitle(stat(QStringLiteral("RU"), {65000})), u"1 сервер · отвечают 0 из 1");

    EXPECT_EQ(autoTileSubtitle(std::nullopt), u"самый быстрый сервер, страна может меняться");
    EXPECT_EQ(autoTileSubtitle(ZarvoCountry::byCode(QStringLiteral("LV"))),
              QStringLiteral("самый быстрый сервер · сейчас ") + ZarvoCountry::byCode(QStringLiteral("LV")).flagEmoji() +
                  QStringLiteral(" Латвия"));

    EXPECT_EQ(countrySettingsSubtitle({}), u"Авто — самый быстрый сервер");
    EXPECT_EQ(countrySettingsSubtitle(QStringLiteral("LV")), u"Латвия · сохранена, включается при каждом подключении");
}

TEST(CountryTextsTest, TheCardNamesTheCountryAndItsServers) {
    ZarvoCountriesState disconnected;
    disconnected.countries = {stat(QStringLiteral("LV"), {120, 65000}), stat(QStringLiteral("QQ"), {0})};
    ZarvoCountriesState connected = disconnected;
    connected.running = true;
    connected.activeCode = QStringLiteral("LV");
    const ZarvoCountriesState empty;

    const struct {
        const char* name;
        QString chosen;
        const ZarvoCountriesState* state;
        const char16_t* title;
        const char16_t* status;
        // Empty means no badge at all; 0, as in the QQ row, means a badge for a server not
        // measured yet.
        std::optional<int> badge;
    } cases[] = {
        {"automatic, no state", {}, nullptr, u"Страна: авто", u"список серверов появится после загрузки настроек", {}},
        {"chosen, no state", QStringLiteral("LV"), nullptr, u"Латвия", u"список серверов появится после загрузки настроек", {}},
        {"automatic, no servers", {}, &empty, u"Страна: авто", u"список серверов появится после загрузки настроек", {}},
        {"automatic, disconnected", {}, &disconnected, u"Страна: авто", u"самый быстрый сервер · нажмите, чтобы выбрать страну", {}},
        {"automatic, connected", {}, &connected, u"Латвия", u"Рига · 2 сервера · пинг через VPN", 120},
        {"chosen, disconnected", QStringLiteral("LV"), &disconnected, u"Латвия", u"Рига · 2 сервера · отклик сервера", 120},
        {"chosen without servers", QStringLiteral("DE"), &connected, u"Германия", u"серверов этой страны сейчас нет — выберите другую", {}},
        {"a country outside the table", QStringLiteral("QQ"), &disconnected, u"QQ", u"1 сервер · отклик сервера", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CountryCardText text = countryCardText(c.chosen, c.state);
        EXPECT_EQ(text.title, QString::fromUtf16(c.title));
        EXPECT_EQ(text.status, QString::fromUtf16(c.status));
        EXPECT_EQ(text.badgeDelay, c.badge);
        // The country is set exactly when the title names one, which includes the connected
        // automatic case.
        EXPECT_EQ(text.country.has_value(), QString::fromUtf16(c.title) != u"Страна: авто");
    }
}

TEST(CountryTextsTest, TheLandmarkCardStandsNextToItsFlagInsideTheScreen) {
    const QSizeF phone(400, 800);
    // A place holds the left edge, whether the card is above, and its distance from the top edge
    // when below or from the bottom edge when above. Flag at 176, 48 wide: centre 200, less half
    // of a 240 card, gives 80. Below a flag at 20 it is 20 + 48 + 8 = 76; above one at 700 it is
    // 800 - 700 + 8 = 108. The sides keep 10 free, so the right limit is 400 - 240 - 10 = 150.
    const struct {
        const char* name;
        QRectF flag;
        QSizeF screen;
        QMarginsF insets;
        LandmarkCardPlacement place;
    } cases[] = {
        {"near the top: below", {176, 20, 48, 48}, phone, {}, {80, false, 76}},
        {"low on the screen: above", {176, 700, 48, 48}, phone, {}, {80, true, 108}},
        {"near the right edge", {380, 400, 20, 20}, phone, {}, {150, true, 408}},
        {"near the left edge", {0, 400, 48, 48}, phone, {}, {10, true, 408}},
        {"narrower than 260", {176, 400, 48, 48}, {250, 800}, {}, {10, true, 408}},
        {"195 above is enough", {176, 203, 48, 48}, phone, {}, {80, true, 605}},
        {"194 above and more below", {176, 202, 48, 48}, phone, {}, {80, false, 258}},
        {"little room, more above", {176, 150, 48, 48}, {400, 300}, {}, {80, true, 158}},
        {"little room, more below", {176, 100, 48, 48}, {400, 400}, {}, {80, false, 156}},
        {"below, kept under the top inset", {176, 0, 48, 20}, phone, {0, 40, 0, 0}, {80, false, 50}},
        {"above, kept over the bottom inset", {176, 795, 48, 48}, phone, {0, 0, 0, 100}, {80, true, 110}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placeLandmarkCard(c.flag, c.screen, c.insets), c.place);
    }
}

}  // namespace
}  // namespace zarvo

// The first-run guess of country, region and language: the detector over its table of zones and
// offsets, and the choice that stores it (or asks the country lookup when detection fails).

#include "core/app_info/app_addresses.h"
#include "core/localization/locale_preferences.h"
#include "core/preferences/config_options.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "features/intro/data/region_detector.h"
#include "features/intro/model/region_locale.h"
#include "features/intro/notifier/auto_region_selection.h"
#include "support/test_env.h"
#include "../../core/http/loopback_server.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zarvo::test {
namespace {

// One row of input for the detector; an empty zone stands for a system that reports none.
struct DetectCase {
    const char* name;
    // Minutes east of UTC: 210 is +3:30 and -180 is -3:00.
    int offset;
    // Takes several forms in the table: a zone id such as Europe/Moscow, an abbreviation such as
    // MSK, or a long name such as China Standard Time.
    const char* zone;
    const char* locale;
    const char* country;
};

class DetectTest : public ::testing::TestWithParam<DetectCase> {};

// Offset, zone and locale are passed in as arguments, so the result does not depend on the machine
// running the test.
TEST_P(DetectTest, GivesTheCountry) {
    const DetectCase c = GetParam();
    EXPECT_EQ(RegionDetector::detect(c.offset, QString::fromUtf8(c.zone), QString::fromUtf8(c.locale)),
              QString::fromLatin1(c.country));
}

// The rows show which clue wins. A known zone id or name decides even when the offset disagrees:
// Asia/Shanghai at 0 gives CN. Otherwise the offset offers candidates and the locale chooses: at
// 480, zh gives CN and ru_RU gives RU, while at 180 en_GB matches neither candidate and gives US.
// Offset 270 gives AF unless the locale is fa_IR. The name cst counts as China at 480 but not at
// -360, and offset 60 has no candidates, so ru_RU there still gives US.
INSTANTIATE_TEST_SUITE_P(
    Cases, DetectTest,
    ::testing::Values(
        DetectCase{"Tehran offset", 210, "", "en_US", "IR"},
        DetectCase{"Kabul offset in Iran", 270, "", "fa_IR", "IR"},
        DetectCase{"Kabul offset, Pashto", 270, "", "ps_AF", "AF"},
        DetectCase{"Kabul offset, English", 270, "", "en_US", "AF"},
        DetectCase{"Moscow zone id", 180, "Europe/Moscow", "en_US", "RU"},
        DetectCase{"Sao Paulo zone id", -180, "America/Sao_Paulo", "en_US", "BR"},
        DetectCase{"zone id with a space", -180, "America/Sao Paulo", "en_US", "BR"},
        DetectCase{"Istanbul zone id", 180, "Europe/Istanbul", "en_GB", "TR"},
        DetectCase{"Shanghai zone id, off the table's offsets", 0, "Asia/Shanghai", "en_US", "CN"},
        DetectCase{"unknown zone id falls to the names", 60, "Europe/Berlin", "de_DE", "US"},
        DetectCase{"irst abbreviation", 0, "IRST", "en_US", "IR"},
        DetectCase{"Iran long name", 0, "Iran Standard Time", "en_US", "IR"},
        DetectCase{"aft abbreviation", 0, "AFT", "en_US", "AF"},
        DetectCase{"trt abbreviation", 0, "TRT", "en_US", "TR"},
        DetectCase{"China long name", 0, "China Standard Time", "en_US", "CN"},
        DetectCase{"cst at +8", 480, " CST ", "en_US", "CN"},
        DetectCase{"cst elsewhere: offset candidates only", -360, "cst", "en_US", "US"},
        DetectCase{"msk abbreviation", 180, "MSK", "en_US", "RU"},
        DetectCase{"Russian long name", 120, "Russia TZ 1 Standard Time", "en_US", "RU"},
        DetectCase{"north asia", 420, "North Asia Standard Time", "en_US", "RU"},
        DetectCase{"E. South America", -180, "E. South America Standard Time", "en_US", "BR"},
        DetectCase{"brt abbreviation", -180, "BRT", "en_US", "BR"},
        DetectCase{"+3 unknown zone, Turkish locale", 180, "GMT+3", "tr_TR", "TR"},
        DetectCase{"+3 unknown zone, Russian locale", 180, "GMT+3", "ru_RU", "RU"},
        DetectCase{"+3 unknown zone, British locale", 180, "GMT+3", "en_GB", "US"},
        DetectCase{"+3 unknown zone, Turkish language without country", 180, "GMT+3", "tr", "TR"},
        DetectCase{"+8 unknown zone, Chinese language", 480, "GMT+8", "zh-Hans-CN", "CN"},
        DetectCase{"+8 unknown zone, Russian locale", 480, "GMT+8", "ru_RU", "RU"},
        DetectCase{"-3 unknown zone, Portuguese", -180, "GMT-3", "pt_BR.UTF-8", "BR"},
        DetectCase{"offset 0 unknown zone", 0, "UTC", "fa_IR", "US"},
        DetectCase{"+1 no candidate even for a matching locale", 60, "CET", "ru_RU", "US"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique. "Moscow zone id" becomes Moscow_zone_id, and a leading + or - also becomes an
        // underscore, so rows that differ in the sign alone would clash.
        QString name = QString::fromUtf8(info.param.name);
        for (QChar& ch : name)
            if (!ch.isLetterOrNumber()) ch = QLatin1Char('_');
        return name.toStdString();
    });

// In zh-Hans-cn the four-letter script part is skipped and cn is raised to CN. In EN.utf8 the
// encoding is not taken for a country, and the language is lowered to en. A null string gives en
// without a country.
TEST(SystemLocaleTest, ReadsLanguageAndTheFirstTwoLetterCountry) {
    EXPECT_EQ(SystemLocale::parse(QStringLiteral("fa_IR")), (SystemLocale{QStringLiteral("fa"), QStringLiteral("IR")}));
    EXPECT_EQ(SystemLocale::parse(QStringLiteral("zh-Hans-cn")), (SystemLocale{QStringLiteral("zh"), QStringLiteral("CN")}));
    EXPECT_EQ(SystemLocale::parse(QStringLiteral("EN.utf8")), (SystemLocale{QStringLiteral("en"), std::nullopt}));
    EXPECT_EQ(SystemLocale::parse(QString()), (SystemLocale{QStringLiteral("en"), std::nullopt}));
}

// Case does not matter, as "ir" shows, and two countries can share a language: IR and AF both give
// fa. ID is treated like an unknown or empty code, giving other and English.
TEST(RegionLocaleTest, MapsCountriesAndNeverChoosesIndonesia) {
    EXPECT_EQ(RegionLocale::ofCountry(QStringLiteral("ir")), (RegionLocale{Region::ir, AppLocale::fa}));
    EXPECT_EQ(RegionLocale::ofCountry(QStringLiteral("AF")), (RegionLocale{Region::af, AppLocale::fa}));
    EXPECT_EQ(RegionLocale::ofCountry(QStringLiteral("CN")), (RegionLocale{Region::cn, AppLocale::zhCn}));
    EXPECT_EQ(RegionLocale::ofCountry(QStringLiteral("BR")), (RegionLocale{Region::br, AppLocale::ptBr}));
    EXPECT_EQ(RegionLocale::ofCountry(QStringLiteral("ID")), (RegionLocale{Region::other, AppLocale::en}));
    EXPECT_EQ(RegionLocale::ofCountry(QString()), (RegionLocale{Region::other, AppLocale::en}));
}

// ---- the automatic choice -----------------------------------------------------------------------

class AutoRegionSelectionTest : public ::testing::Test {
protected:
    // The country lookup is pointed at the loopback server, so no test reaches the real service.
    AutoRegionSelectionTest() {
        store = *PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
        AppAddresses addresses = AppAddresses::build();
        addresses.geoIp = server.url(QString());
        container = std::make_unique<state::Container>(std::vector<state::Override>{
            sharedPreferencesProvider.overrideWithValue(store), appAddressesProvider.overrideWithValue(addresses)});
        // A resolver other than the region's default, to see whether it is reset.
        container->notifier(ConfigOptions::directDnsAddress)->update(QStringLiteral("udp://1.1.1.1"));
    }

    // Drives the asynchronous choice to its end. The assertion leaves only this helper, so a test
    // goes on to its own checks even after a timeout.
    void run(AutoRegionSelection::Deps deps) {
        bool done = false;
        // The coroutine gets its data as parameters, which are kept in its frame, and not through
        // captures, which would live in the lambda object. The two references stay valid because
        // this function waits for the flag before it returns.
        const auto finish = [](AutoRegionSelection::Deps d, state::Container& c, bool& flag) -> QCoro::Task<> {
            auto running = AutoRegionSelection::run(c, std::move(d));
            co_await running;
            flag = true;
        };
        // The task is kept in a variable so that the coroutine is still owned while the wait below
        // lets it run.
        auto task = finish(std::move(deps), *container, done);
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }

    // The throwing detector forces the path through the country lookup. The client has a
    // two-second timeout, the agent name "test", and a wait function that finishes at once, so any
    // pause the client asks for costs no time.
    static AutoRegionSelection::Deps failingDetection() {
        AutoRegionSelection::Deps deps;
        deps.detect = []() -> QString { throw std::runtime_error("no time zone"); };
        deps.makeClient = [] {
            return std::make_shared<DioHttpClient>(std::chrono::seconds(2), QStringLiteral("test"),
                                                   [](std::chrono::milliseconds, CancelToken) -> QCoro::Task<> { co_return; });
        };
        return deps;
    }

    // The container is declared last and so destroyed first, while the store, the server and the
    // folder it depends on still exist.
    TempHome home;
    LoopbackServer server;
    std::shared_ptr<PreferencesStore> store;
    std::unique_ptr<state::Container> container;
};

TEST_F(AutoRegionSelectionTest, StoresTheDetectedRegionResetsTheResolverAndSwitchesLanguageOnce) {
    AutoRegionSelection::Deps deps = failingDetection();
    // Replaces the throwing detector, so the country is known without a lookup; the zero request
    // count at the end confirms it.
    deps.detect = [] { return QStringLiteral("RU"); };
    // The first claim succeeds and later ones are refused, which keeps the automatic choice from
    // being started twice in one container.
    EXPECT_TRUE(AutoRegionSelection::claim(*container));
    EXPECT_FALSE(AutoRegionSelection::claim(*container));
    run(deps);
    EXPECT_EQ(container->read(ConfigOptions::region), Region::ru);
    EXPECT_EQ(container->read(ConfigOptions::directDnsAddress), defaultDirectDnsAddress(Region::ru));
    EXPECT_EQ(container->read(localePreferencesProvider), AppLocale::ru);
    EXPECT_EQ(server.count(), 0u);
}

// Unlike a detected country, one from the lookup changes region and language but leaves the user's
// resolver as it was.
TEST_F(AutoRegionSelectionTest, FallsBackToTheLookupAndKeepsTheResolver) {
    server.server().Get("/geoip/", [this](const httplib::Request& request, httplib::Response& response) {
        // The count and the header checks below read what is recorded here; without this call the
        // server would answer but count nothing.
        server.record(request);
        response.set_content(R"({"ip":"5.6.7.8","country_code":"br"})", "application/json");
    });
    server.start();
    run(failingDetection());
    EXPECT_EQ(server.count(), 1u);
    EXPECT_EQ(server.requests().front().header("User-Agent"), "test");
    // The lower-case "br" in the answer is accepted and also selects Brazilian Portuguese.
    EXPECT_EQ(container->read(ConfigOptions::region), Region::br);
    EXPECT_EQ(container->read(localePreferencesProvider), AppLocale::ptBr);
    EXPECT_EQ(container->read(ConfigOptions::directDnsAddress), QStringLiteral("udp://1.1.1.1"));
}

TEST_F(AutoRegionSelectionTest, ALookupWithoutCountryGivesOtherAndEnglish) {
    // Starting from French makes the English result a real change and not a leftover default.
    container->notifier(localePreferencesProvider)->changeLocale(AppLocale::fr);
    // The answer succeeds but has no country_code. This counts as an unknown country and is
    // stored, in contrast to a failed lookup, which stores nothing.
    server.server().Get("/geoip/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"ip":"5.6.7.8"})", "application/json");
    });
    server.start();
    run(failingDetection());
    EXPECT_EQ(container->read(ConfigOptions::region), Region::other);
    EXPECT_EQ(container->read(localePreferencesProvider), AppLocale::en);
}

TEST_F(AutoRegionSelectionTest, ARefusedOrFailedLookupChangesNothing) {
    // Turkey and Turkish differ both from the IR in the refused answer and from the fallback of
    // other and English, so either kind of overwrite would be noticed.
    container->notifier(ConfigOptions::region)->update(Region::tr);
    container->notifier(localePreferencesProvider)->changeLocale(AppLocale::tr);
    server.server().Get("/geoip/", [](const httplib::Request&, httplib::Response& response) {
        // The body still names a country, which shows that the status is checked before the
        // content is used.
        response.status = 403;
        response.set_content(R"({"country_code":"IR"})", "application/json");
    });
    server.start();
    run(failingDetection());
    EXPECT_EQ(container->read(ConfigOptions::region), Region::tr);
    EXPECT_EQ(container->read(localePreferencesProvider), AppLocale::tr);

    // Nobody listening.
    AppAddresses closed = container->read(appAddressesProvider);
    // A free loopback port has no listener, so the connection itself fails, where the first half
    // got an answer with an error status.
    closed.geoIp = QStringLiteral("http://127.0.0.1:%1").arg(freeLoopbackPort());
    // The new container reads the same store, so the Turkish settings carry over and the second
    // run is checked against the same starting point.
    container = std::make_unique<state::Container>(std::vector<state::Override>{
        sharedPreferencesProvider.overrideWithValue(store), appAddressesProvider.overrideWithValue(closed)});
    run(failingDetection());
    EXPECT_EQ(container->read(ConfigOptions::region), Region::tr);
    EXPECT_EQ(container->read(localePreferencesProvider), AppLocale::tr);
}

}  // namespace
}  // namespace zarvo::test

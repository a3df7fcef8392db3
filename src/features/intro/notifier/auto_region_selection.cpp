/*
 * Picks a region and language and writes them to the preferences. run tries local detection first
 * and, when that throws, awaits askLookup, which takes the country from an HTTP answer. claim is
 * separate and run does not check it, so a caller that wants the choice made once must claim first
 * and run only on true. Both read the same ClaimFlag, which also holds the link used to reach the
 * container after a wait.
 */
#include "features/intro/notifier/auto_region_selection.h"

#include "core/app_info/app_addresses.h"
#include "core/localization/locale_preferences.h"
#include "core/logger/logger.h"
#include "core/preferences/config_options.h"
#include "core/state/entry_link.h"
#include "features/intro/data/region_detector.h"
#include "features/intro/model/region_locale.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>

namespace zarvo {

namespace {

const log::Logger& introLogger() {
    static const log::Logger logger(QStringLiteral("IntroPage"), log::Category::presentation);
    return logger;
}

// The run's flag, set by the first claim, and the way back to the container after a wait.
struct ClaimFlag {
    explicit ClaimFlag(state::Ref& ref) : link(ref) {}
    bool claimed = false;
    state::EntryLink link;
};

// Kept alive so that the flag lasts between reads, and held by pointer so that the change made in
// claim is seen by the next reader.
const state::Provider<std::shared_ptr<ClaimFlag>> autoRegionClaimProvider(
    QStringLiteral("autoRegionClaimProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) { return std::make_shared<ClaimFlag>(ref); });

QString presentPair(const RegionLocale& pair) {
    return EnumInfo<Region>::name(pair.region) + QStringLiteral(" Locale: ") + appLocaleName(pair.locale);
}

// The parameters are taken by value: the coroutine's frame must own them while it is suspended,
// when a reference could outlive its object.
QCoro::Task<> askLookup(state::EntryLink container, AutoRegionSelection::Deps deps) {
    const QString url = container.read(appAddressesProvider).geoIpLookup().toString();
    const auto client = deps.makeClient();
    auto fetching = client->get<nlohmann::json>(url);
    const auto response = co_await fetching;
    // The run may have ended while the lookup was under way.
    if (!container.alive()) co_return;
    if (!response) {
        if (const auto status = response.error().statusCode())
            introLogger().warning(QStringLiteral("Request failed with status: ") + QString::number(*status));
        else
            introLogger().warning(QStringLiteral("Could not get the local country code from ip"),
                                  response.error());
        co_return;
    }
    if (response->statusCode != 200) {
        introLogger().warning(QStringLiteral("Request failed with status: ") + QString::number(response->statusCode));
        co_return;
    }
    // Stays empty when the body is no object or has no text under "country_code". ofCountry then
    // gives `other` and English, and these are stored like any other pair.
    QString code;
    const nlohmann::json& body = response->data;
    if (body.is_object()) {
        const auto field = body.find("country_code");
        // The type is tested first because get<std::string>() throws on a JSON value that is not a
        // string.
        if (field != body.end() && field->is_string()) code = QString::fromStdString(field->get<std::string>());
    }
    const RegionLocale pair = RegionLocale::ofCountry(code);
    introLogger().debug(QStringLiteral("Region: ") + presentPair(pair));
    container.notifier(ConfigOptions::region)->update(pair.region);
    container.notifier(localePreferencesProvider)->changeLocale(pair.locale);
}

}  // namespace

AutoRegionSelection::Deps AutoRegionSelection::defaultDeps() {
    Deps deps;
    deps.detect = [] { return RegionDetector::detect(); };
    deps.makeClient = [] {
        return std::make_shared<DioHttpClient>(
            std::chrono::seconds(2),
            QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:123.0) Gecko/20100101 Firefox/123.0"));
    };
    return deps;
}

bool AutoRegionSelection::claim(state::Container& container) {
    const auto flag = container.read(autoRegionClaimProvider);
    // Nothing suspends between the test and the set, so two callers on the same thread cannot both
    // get true.
    if (flag->claimed) return false;
    flag->claimed = true;
    return true;
}

QCoro::Task<> AutoRegionSelection::run(state::Container& container, Deps deps) {
    // Carries the outcome out of the handler, because C++ does not allow co_await inside a catch
    // block.
    bool detected = false;
    try {
        const RegionLocale pair = RegionLocale::ofCountry(deps.detect());
        introLogger().debug(QStringLiteral("Timezone Region: ") + presentPair(pair));
        container.notifier(ConfigOptions::region)->update(pair.region);
        container.notifier(ConfigOptions::directDnsAddress)->reset();
        container.notifier(localePreferencesProvider)->changeLocale(pair.locale);
        // Set last, so an exception from one of the updates above leads to the lookup just as a
        // failed detection does.
        detected = true;
    } catch (...) {
        introLogger().warning(QStringLiteral("Could not get the local country code based on timezone"),
                              std::current_exception());
    }
    if (!detected) {
        // Passes the link and not the container, since the container may be gone when the answer
        // arrives. After this wait only the logger is used.
        auto asking = askLookup(container.read(autoRegionClaimProvider)->link, std::move(deps));
        co_await asking;
    }
    introLogger().debug(QStringLiteral("Auto Region selection finished!"));
}

}  // namespace zarvo

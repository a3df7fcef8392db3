#include "features/profile/notifier/free_profiles_notifier.h"

#include "core/dialog/dialog_service.h"
#include "core/http_client/http_client_provider.h"
#include "core/model/error_object.h"
#include "core/preferences/config_options.h"
#include "features/profile/notifier/add_profile_notifier.h"
#include "utils/json_depth.h"

#include <memory>

#ifndef ZARVO_FREE_PROFILES_URL
#define ZARVO_FREE_PROFILES_URL "https://raw.githubusercontent.com/zarvo-app/free-profiles/main/free.json"
#endif

namespace zarvo {

const state::Provider<QString> freeProfilesAddressProvider(QStringLiteral("freeProfilesAddressProvider"),
                                                           state::Lifetime::keepAlive,
                                                           [](state::Ref&) { return QStringLiteral(ZARVO_FREE_PROFILES_URL); });

const state::FutureProvider<std::vector<FreeProfile>> freeProfilesNotifierProvider(
    QStringLiteral("freeProfilesNotifierProvider"), state::Lifetime::autoDispose,
    [](state::Ref& ref) -> QCoro::Task<std::vector<FreeProfile>> {
        const auto http = ref.read(httpClientProvider);
        const QString address = ref.read(freeProfilesAddressProvider);
        auto fetching = http->get<QString>(address);
        const auto response = co_await fetching;
        if (!response) throw ErrorObject(response.error().toString());
        if (response->statusCode != 200) co_return std::vector<FreeProfile>{};
        const std::string body = response->data.toStdString();
        if (jsonNestsDeeperThan(body)) throw ErrorObject(QStringLiteral("the free list ") + QString::fromStdString(jsonTooDeepText()));
        const auto document = nlohmann::json::parse(body, nullptr, false);
        if (document.is_discarded()) throw ErrorObject(QStringLiteral("the free list is not JSON"));
        auto parsed = parseFreeProfiles(document);
        if (!parsed) throw ErrorObject(QStringLiteral("the free list does not match its format: ") + parsed.error());
        co_return std::move(*parsed);
    });

const state::FutureProvider<std::vector<FreeProfile>> freeProfilesFilteredByRegionProvider(
    QStringLiteral("freeProfilesFilteredByRegionProvider"), state::Lifetime::autoDispose,
    [](state::Ref& ref) -> QCoro::Task<std::vector<FreeProfile>> {
        ref.watch(freeProfilesNotifierProvider);
        const Region region = ref.watch(ConfigOptions::region);
        state::Container* container = &ref.container();
        auto loading = state::future(*container, freeProfilesNotifierProvider);
        const auto all = co_await loading;
        co_return filterByRegion(all, region);
    });

const state::NotifierProvider<FreeSwitchNotifier> freeSwitchNotifierProvider(QStringLiteral("freeSwitchNotifierProvider"),
                                                                             state::Lifetime::autoDispose);

QCoro::Task<bool> addFreeProfile(state::Container* container, FreeProfile profile, QString languageCode) {
    auto dialogs = container->read(dialogServiceProvider);
    auto asking = dialogs->showFreeProfileConsent(profile.consent.in(languageCode), profile.title.in(languageCode));
    const bool agreed = co_await asking;
    if (!agreed) co_return false;
    auto adder = container->notifier(addProfileNotifierProvider);
    auto adding = adder->addManual(profile.sublink, profile.userOverride(languageCode));
    co_await adding;
    co_return true;
}

}  // namespace zarvo

/*
 * Downloads a plain-text list of package names for one mode and region and turns it into a set
 * paired with an outcome. A mode or region the caller leaves out comes from the callbacks in
 * `Deps`; the base address and the file name are then joined into the request. A 200 answer goes
 * through `parseAutoSelectionList`, and the other outcomes inside the `try` are logged and
 * returned without a set. The repository provider wires this up with callbacks that read the
 * preferences at call time, so one instance follows later changes.
 */
#include "features/per_app_proxy/data/auto_selection_repository.h"

#include "core/http_client/http_client_provider.h"
#include "core/preferences/config_options.h"
#include "core/preferences/preferences.h"
#include "core/state/entry_link.h"
#include "features/per_app_proxy/model/pkg_flag.h"

#include <QStringList>

#include <stdexcept>

#ifndef ZARVO_AUTO_SELECTION_LISTS_URL
// Used only when the build defines no value. The file name is appended with no separator, so an
// override has to end in a slash too.
#define ZARVO_AUTO_SELECTION_LISTS_URL "https://raw.githubusercontent.com/zarvo-app/per-app-lists/main/"
#endif
#ifndef ZARVO_AUTO_SELECTION_ISSUE_URL
// The sharing code appends "?title=" to this address, so an override must not carry a query of its
// own.
#define ZARVO_AUTO_SELECTION_ISSUE_URL "https://github.com/zarvo-app/per-app-lists/issues/new"
#endif

namespace zarvo {

QString EnumInfo<AutoSelectionResult>::name(AutoSelectionResult value) {
    switch (value) {
    case AutoSelectionResult::success: return QStringLiteral("success");
    case AutoSelectionResult::failure: return QStringLiteral("failure");
    case AutoSelectionResult::notFound: return QStringLiteral("notFound");
    }
    return {};
}

QSet<QString> parseAutoSelectionList(const QString& text) {
    QSet<QString> names;
    // Trimming also drops the carriage return that splitting at line feeds leaves on CRLF text:
    // "a.b\r\n\n a.b " yields the single name "a.b".
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString name = line.trimmed();
        if (!name.isEmpty()) names.insert(name);
    }
    return names;
}

QString autoSelectionFileName(AppProxyMode mode, Region region) {
    return (mode == AppProxyMode::include ? QStringLiteral("proxy_") : QStringLiteral("direct_")) + EnumInfo<Region>::name(region);
}

QCoro::Task<AutoSelectionFetch> AutoSelectionRepositoryImpl::getByAppProxyMode(std::optional<AppProxyMode> mode,
                                                                                std::optional<Region> region) {
    const auto log = logger();
    const Region r = region ? *region : _deps.region();
    try {
        const std::optional<AppProxyMode> m = mode ? mode : _deps.listMode();
        // The `catch` below takes this exception, so a mode that is off is logged and returned as
        // `failure` before a request is made.
        if (!m) throw std::logic_error("the per-app proxy mode is off");
        // The client, like the logger and the region, is held in a local, so nothing after the
        // `co_await` reads a member of the repository.
        const auto http = _deps.http;
        auto fetching = http->get<QString>(_deps.baseAddress + autoSelectionFileName(*m, r));
        const auto response = co_await fetching;
        if (response) {
            // Only 200 counts as success, and an empty body then gives an empty set, which is not
            // the same as no set.
            if (response->statusCode == 200) co_return AutoSelectionFetch{parseAutoSelectionList(response->data), AutoSelectionResult::success};
            log.error(QStringLiteral("Auto selection failed. status code : ") + QString::number(response->statusCode));
            co_return AutoSelectionFetch{std::nullopt, AutoSelectionResult::failure};
        }
        const auto& failure = response.error();
        // A 404 arriving as an error is the one case reported as `notFound`; the other errors
        // become `failure`.
        if (failure.statusCode() == 404) {
            log.error(QStringLiteral("Auto selection region not found. region : ") + EnumInfo<Region>::name(r), failure);
            co_return AutoSelectionFetch{std::nullopt, AutoSelectionResult::notFound};
        }
        log.error(QStringLiteral("Failed to fetch auto selection"), failure);
        co_return AutoSelectionFetch{std::nullopt, AutoSelectionResult::failure};
    } catch (...) {
        log.error(QStringLiteral("Failed to fetch auto selection with unexpected error"), std::current_exception());
        co_return AutoSelectionFetch{std::nullopt, AutoSelectionResult::failure};
    }
}

const state::Provider<QString> autoSelectionListsAddressProvider(QStringLiteral("autoSelectionListsAddressProvider"),
                                                                 state::Lifetime::keepAlive,
                                                                 [](state::Ref&) { return QStringLiteral(ZARVO_AUTO_SELECTION_LISTS_URL); });

const state::Provider<QString> autoSelectionIssueAddressProvider(QStringLiteral("autoSelectionIssueAddressProvider"),
                                                                 state::Lifetime::keepAlive,
                                                                 [](state::Ref&) { return QStringLiteral(ZARVO_AUTO_SELECTION_ISSUE_URL); });

const state::Provider<std::shared_ptr<AutoSelectionRepository>> autoSelectionRepoProvider(
    QStringLiteral("autoSelectionRepoProvider"), state::Lifetime::autoDispose,
    [](state::Ref& ref) -> std::shared_ptr<AutoSelectionRepository> {
        AutoSelectionRepositoryImpl::Deps deps;
        deps.http = ref.read(httpClientProvider);
        deps.baseAddress = ref.read(autoSelectionListsAddressProvider);
        const state::EntryLink link(ref);
        // Both callbacks keep their own copy of the link and read on each call, whereas the client
        // and the base address are read once, when the repository is built.
        deps.listMode = [link] { return listModeOf(link.read(Preferences::perAppProxyMode)); };
        deps.region = [link] { return link.read(ConfigOptions::region); };
        return std::make_shared<AutoSelectionRepositoryImpl>(std::move(deps));
    });

}  // namespace zarvo

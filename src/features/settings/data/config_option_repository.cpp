/*
 * Merges a profile's override into the current option document by way of JSON, and wires the
 * repository to the live document. Data goes from the typed options to JSON, through the merge,
 * and back to typed options; a failure at either later step becomes a `ConfigOptionFailure`.
 */
#include "features/settings/data/config_option_repository.h"

#include "core/preferences/shared_preferences_provider.h"
#include "core/state/entry_link.h"
#include "features/settings/data/config_options.h"
#include "singbox/model/profile_override.h"

namespace zarvo {

std::expected<SingboxConfigOption, ConfigOptionFailure> ConfigOptionRepository::fullOptionsOverrided(
    const QString& overrideText) const {
    // `getConfigOptions` may throw, and callers expect a value or a failure, so exceptions are
    // turned into the same failure here.
    try {
        const SingboxConfigOption current = getConfigOptions();
        auto merged = applyProfileOverride(current.toJson(), overrideText);
        if (!merged) return std::unexpected(ConfigOptionFailure::unexpected(ErrorObject(merged.error())));
        auto read = SingboxConfigOption::fromJson(*merged);
        if (!read) return std::unexpected(ConfigOptionFailure::unexpected(ErrorObject(read.error())));
        return std::move(*read);
    } catch (...) {
        return std::unexpected(ConfigOptionFailure::unexpected(ErrorObject::fromCurrentException()));
    }
}

ConfigOptionRepository::Deps configOptionRepositoryDeps(state::Ref& ref) {
    const state::EntryLink link(ref);
    // The lambda keeps the link, not `ref`, and fetches the document when called, so changed
    // options need no new repository.
    return ConfigOptionRepository::Deps{
        .currentOptions = [link] { return link.read(settings::ConfigOptions::singboxConfigOptions); },
    };
}

const state::Provider<std::shared_ptr<const ConfigOptionRepository>> configOptionRepositoryProvider(
    QStringLiteral("configOptionRepositoryProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) {
        // The value is dropped: this line is a gate that fails the creation while the preferences
        // aren't loaded.
        ref.watch(sharedPreferencesProvider).requireValue();
        return std::make_shared<const ConfigOptionRepository>(configOptionRepositoryDeps(ref));
    });

}  // namespace zarvo

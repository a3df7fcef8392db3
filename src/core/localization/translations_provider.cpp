/*
 * Ties the loading of texts to the state container. translationsProvider loads the tree of the
 * preferred language and tries English when that fails; translationsOrEnglish gives a caller a
 * tree at once, without waiting for the provider.
 */
#include "core/localization/translations_provider.h"

#include "core/localization/locale_preferences.h"
#include "core/localization/translations_loader.h"
#include "core/logger/logger.h"

#include <stdexcept>

namespace zarvo {

const state::Provider<QString> textDataDirProvider(QStringLiteral("textDataDirProvider"), state::Lifetime::keepAlive,
                                                   [](state::Ref&) { return embeddedTextDataDir(); });

const state::FutureProvider<std::shared_ptr<const Translations>> translationsProvider(
    QStringLiteral("translationsProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) -> QCoro::Task<std::shared_ptr<const Translations>> {
        // The language is watched, so a change of it runs this body again; the folder is only
        // read.
        const AppLocale locale = ref.watch(localePreferencesProvider);
        auto tree = loadTranslations(locale, ref.read(textDataDirProvider));
        if (!tree && locale != AppLocale::en) {
            // A language whose data is missing or broken shows in English rather than not at all.
            log::Logger(QStringLiteral("translations"), log::Category::presentation)
                .warning(QStringLiteral("cannot load the texts of [") + appLocaleName(locale) +
                         QStringLiteral("], showing English: ") + tree.error().message);
            tree = loadTranslations(AppLocale::en, ref.read(textDataDirProvider));
        }
        // Reached when English itself failed, either as the chosen language or as the fallback.
        // The exception ends the coroutine and becomes the failure of the future.
        if (!tree) throw std::runtime_error(tree.error().message.toStdString());
        co_return std::move(*tree);
    });

std::shared_ptr<const Translations> translationsOrEnglish(state::Container& container) {
    const auto current = container.read(translationsProvider);
    if (current.hasValue()) return current.requireValue();
    // Loaded at the first call that finds no current tree, then kept. If the embedded English
    // cannot be loaded, this holds null and callers receive null.
    static const std::shared_ptr<const Translations> english = [] {
        auto loaded = loadTranslations(AppLocale::en);
        return loaded ? *loaded : std::shared_ptr<const Translations>();
    }();
    return english;
}

}  // namespace zarvo

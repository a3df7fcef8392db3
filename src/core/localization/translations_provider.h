#pragma once

#include "core/localization/translations.h"
#include "core/state/providers.h"

#include <memory>

namespace zarvo {

// The folder of the text data of the languages other than English; tests point it elsewhere.
extern const state::Provider<QString> textDataDirProvider;

// The text tree of the current language (kept alive): rebuilt whenever the language changes.
// Fails when the language's text data cannot be loaded.
extern const state::FutureProvider<std::shared_ptr<const Translations>> translationsProvider;

// The text tree of the current language when it is loaded, English until then.
std::shared_ptr<const Translations> translationsOrEnglish(state::Container& container);

}  // namespace zarvo

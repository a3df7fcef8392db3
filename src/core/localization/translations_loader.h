#pragma once

#include "core/localization/app_locale.h"
#include "core/localization/translations.h"

#include <QString>

#include <expected>
#include <memory>

namespace zarvo {

class TextCatalog;

struct TranslationsLoadError {
    AppLocale locale;
    QString message;
};

using TranslationsResult = std::expected<std::shared_ptr<const Translations>, TranslationsLoadError>;

// The folder of the embedded text data files.
QString embeddedTextDataDir();

// Builds a new tree for `locale`. English is read once from the embedded data and kept; any
// other language is read from "<dataDir>/<name>.json" ("pt_BR.json") at every call. A missing or
// unreadable file fails; texts that do not fit the English tree are logged and read in English.
TranslationsResult loadTranslations(AppLocale locale, const QString& dataDir = embeddedTextDataDir());

// The English texts, read once from the embedded data.
std::expected<std::shared_ptr<const TextCatalog>, QString> englishTexts();

}  // namespace zarvo

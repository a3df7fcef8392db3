#pragma once

#include "core/localization/app_locale.h"
#include "core/localization/text_function.h"
#include "core/localization/text_source.h"
#include "gen/translations.h"

#include <QStringView>

#include <memory>
#include <optional>

namespace zarvo {

class TextResolver;

// The text tree of one language: typed sections (common(), pages().settings().title(), ...) and
// the lookup by dotted key. A text the language does not give reads English. Sections are made on
// first read and kept; a tree is read from the main thread only.
class Translations final : public TextSource, public TranslationsSections {
public:
    Translations(AppLocale locale, std::shared_ptr<const TextResolver> texts);
    ~Translations() override;
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    AppLocale locale() const { return _locale; }

    // The value of a dotted key ("pages.settings.title", "pages.settings.routing.routeRule.rule.
    // protocol." for a map's empty entry key), or nothing for an unknown key, a section path or a
    // map member's own path.
    std::optional<TextValue> operator[](QStringView key) const;

    QString text(int id) const override;
    QString format(int id, std::span<const QString> args) const override;
    QString plural(int id, qint64 n) const override;
    RichText rich(int id, std::span<const LinkSpanBuilder* const> builders) const override;

private:
    AppLocale _locale;
    std::shared_ptr<const TextResolver> _texts;
};

}  // namespace zarvo

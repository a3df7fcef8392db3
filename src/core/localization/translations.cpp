/*
 * Puts the typed sections and the lookup by dotted key over one shared resolver, so both read the
 * same texts. The lookup finds the key's id in the schema and gives either a text read at once or
 * an operation that waits for its arguments.
 */
#include "core/localization/translations.h"

#include "core/localization/text_resolver.h"
#include "core/localization/text_schema.h"

namespace zarvo {

// The base class receives this object before `_texts` is set, so its constructor may keep the
// reference but must not read a text through it.
Translations::Translations(AppLocale locale, std::shared_ptr<const TextResolver> texts)
    : TranslationsSections(static_cast<const TextSource&>(*this)), _locale(locale), _texts(std::move(texts)) {}

Translations::~Translations() = default;

std::optional<TextValue> Translations::operator[](QStringView key) const {
    const TextSchema& schema = TextSchema::tree();
    const auto id = schema.find(key);
    if (!id) return std::nullopt;
    switch (schema.kind(*id)) {
    case TextKind::Plain:
    case TextKind::Linked:
    case TextKind::MapEntry:
        return TextValue(_texts->text(*id));
    case TextKind::Parameterised:
    case TextKind::Plural:
    case TextKind::Rich:
        return TextValue(TextFunction(_texts, *id, schema.kind(*id), schema.parameterNames(*id)));
    }
    return std::nullopt;
}

QString Translations::text(int id) const { return _texts->text(id); }

QString Translations::format(int id, std::span<const QString> args) const {
    return _texts->format(id, args);
}

QString Translations::plural(int id, qint64 n) const { return _texts->plural(id, n); }

RichText Translations::rich(int id, std::span<const LinkSpanBuilder* const> builders) const {
    return _texts->rich(id, builders);
}

}  // namespace zarvo

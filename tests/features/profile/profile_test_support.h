#pragma once

#include "core/db/profile_entry.h"
#include "core/localization/translations_loader.h"
#include "core/model/text_lookup.h"

#include <variant>

namespace zarvo::test {

// The texts of a language, looked up by dotted key.
inline TextLookup lookupOf(AppLocale locale) {
    auto tree = loadTranslations(locale);
    if (!tree) throw std::runtime_error("the texts do not load");
    return [t = *tree](const QString& key) {
        const auto value = (*t)[key];
        return value && std::holds_alternative<QString>(*value) ? std::get<QString>(*value) : QString();
    };
}

// The English texts, looked up by dotted key.
inline TextLookup englishLookup() { return lookupOf(AppLocale::en); }

// The insert row of a remote profile with subscription figures.
inline db::ProfileEntriesCompanion remoteRow(const QString& id, const QString& name, bool active, const QDateTime& lastUpdate,
                                             std::optional<qint64> used = std::nullopt, std::optional<qint64> total = std::nullopt,
                                             std::optional<QDateTime> expire = std::nullopt) {
    auto row = db::ProfileEntriesCompanion::insert(id, ProfileType::remote, active, name, lastUpdate);
    row.url = std::optional<QString>("https://example.com/" + id);
    if (used) {
        row.upload = std::optional<qint64>(*used / 2);
        row.download = std::optional<qint64>(*used - *used / 2);
    }
    row.total = total;
    row.expire = expire;
    return row;
}

}  // namespace zarvo::test

/*
 * Turns the generated key table into a two-way lookup between a dotted key and its id, the key's
 * position in the table.
 */
#include "core/localization/text_schema.h"

#include "gen/translations.h"

namespace zarvo {

TextSchema::TextSchema(std::span<const TextKeyInfo> keys) {
    _keys.reserve(keys.size());
    for (const TextKeyInfo& info : keys) {
        // An empty `params` must give an empty list and not one empty name, so empty parts are
        // skipped in the split.
        const QString params = QString::fromUtf8(info.params.data(), qsizetype(info.params.size()));
        _keys.push_back(Key{QString::fromUtf8(info.key.data(), qsizetype(info.key.size())), info.kind,
                            params.split(QLatin1Char(' '), Qt::SkipEmptyParts)});
        _index.insert(_keys.back().key, int(_keys.size()) - 1);
    }
}

const TextSchema& TextSchema::tree() {
    static const TextSchema schema(kTextKeys);
    return schema;
}

std::optional<int> TextSchema::find(QStringView key) const {
    const auto it = _index.constFind(key.toString());
    if (it == _index.cend()) return std::nullopt;
    return it.value();
}

}  // namespace zarvo

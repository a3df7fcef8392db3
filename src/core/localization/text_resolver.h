#pragma once

#include "core/localization/rich_text.h"
#include "core/localization/text_catalog.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <span>
#include <vector>

namespace zarvo {

// The texts of one tree: the language's own texts over the English ones. A key the language does
// not give reads English; linked texts read the keys they embed through this same tree.
class TextResolver {
public:
    // `language` may be null (the English tree). Links of the language that would form a cycle,
    // or make a text grow past a bound when read out (links that read other links many times
    // over), are dropped (their ids added to `dropped`), so that every text can be read.
    TextResolver(std::shared_ptr<TextCatalog> language, std::shared_ptr<const TextCatalog> english,
                 std::vector<int>* dropped = nullptr);

    // The entry that answers `id`, and the catalog it comes from.
    const TextEntry& entry(int id) const;
    bool languageGives(int id) const { return _language && _language->entry(id); }

    QString text(int id) const;
    QString format(int id, std::span<const QString> args) const;
    QString plural(int id, qint64 n) const;
    RichText rich(int id, std::span<const LinkSpanBuilder* const> builders) const;

private:
    const TextCatalog& catalogOf(int id) const;
    QString render(const TextPieces& pieces, std::span<const QString> args, int depth) const;
    QString textAt(int id, int depth) const;

    std::shared_ptr<const TextCatalog> _language;
    std::shared_ptr<const TextCatalog> _english;
};

}  // namespace zarvo

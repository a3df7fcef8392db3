#pragma once

#include "core/localization/rich_text.h"
#include "core/localization/text_kind.h"
#include "core/localization/text_values.h"

#include <QString>

#include <span>

namespace zarvo {

// What the typed sections of the text tree read from: the texts of one tree, addressed by the
// index of their dotted key in kTextKeys. Implemented by Translations.
class TextSource {
public:
    virtual ~TextSource() = default;

    // A plain or linked text, or a map entry.
    virtual QString text(int id) const = 0;
    // A text with parameters; `args` in the order of the key's parameter names.
    virtual QString format(int id, std::span<const QString> args) const = 0;
    // A plural text for the count `n`.
    virtual QString plural(int id, qint64 n) const = 0;
    // A rich text; `builders` in the order of the key's builder names.
    virtual RichText rich(int id, std::span<const LinkSpanBuilder* const> builders) const = 0;
};

}  // namespace zarvo

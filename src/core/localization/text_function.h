#pragma once

#include "core/localization/rich_text.h"
#include "core/localization/text_kind.h"
#include "core/localization/text_values.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <expected>
#include <memory>
#include <variant>

namespace zarvo {

class TextResolver;

// Why a text function refused a call.
struct TextCallError {
    QString message;
};

// What the dotted-key lookup yields for a text with parameters, a plural text or a rich text: an
// operation with the same named arguments as the typed member. Every argument is required and
// unknown names are refused. It keeps its tree's texts alive.
class TextFunction {
public:
    TextFunction(std::shared_ptr<const TextResolver> texts, int id, TextKind kind, QStringList names);

    TextKind kind() const { return _kind; }
    // The names of the arguments (span builders for a rich text).
    const QStringList& argumentNames() const { return _names; }

    // A text with parameters, or a plural text (argument "n", an integer).
    std::expected<QString, TextCallError> call(const QHash<QString, TextArg>& args) const;
    // A rich text.
    std::expected<RichText, TextCallError> build(const QHash<QString, LinkSpanBuilder>& builders) const;

private:
    template <typename Map>
    std::optional<TextCallError> checkNames(const Map& given) const;

    std::shared_ptr<const TextResolver> _texts;
    int _id;
    TextKind _kind;
    QStringList _names;
};

// A dotted key's value: a text, or an operation.
using TextValue = std::variant<QString, TextFunction>;

}  // namespace zarvo

/*
 * Runs a text operation whose arguments are given by name at run time. Both entry points first
 * check the kind, then compare the given names with the key's own list, and then put the values in
 * the order of that list, because the resolver takes arguments by position.
 */
#include "core/localization/text_function.h"

#include "core/localization/text_resolver.h"

#include <vector>

namespace zarvo {

TextFunction::TextFunction(std::shared_ptr<const TextResolver> texts, int id, TextKind kind,
                           QStringList names)
    : _texts(std::move(texts)), _id(id), _kind(kind), _names(std::move(names)) {}

// The first loop finds a listed name that is absent, the second a given name that is not listed,
// so a missing argument is reported before an unknown one. After a pass, callers look up each
// listed name without testing the iterator.
template <typename Map>
std::optional<TextCallError> TextFunction::checkNames(const Map& given) const {
    for (const QString& name : _names)
        if (!given.contains(name)) return TextCallError{QStringLiteral("missing argument ") + name};
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        if (!_names.contains(it.key())) return TextCallError{QStringLiteral("unknown argument ") + it.key()};
    return std::nullopt;
}

std::expected<QString, TextCallError> TextFunction::call(const QHash<QString, TextArg>& args) const {
    if (_kind != TextKind::Parameterised && _kind != TextKind::Plural)
        return std::unexpected(TextCallError{QStringLiteral("a rich text is built from span builders")});
    if (auto error = checkNames(args)) return std::unexpected(*error);
    if (_kind == TextKind::Plural) {
        bool ok = false;
        // The count is parsed from its text form, so the string "12" works like the integer 12,
        // while "1.5" or an empty text clears `ok`.
        const qint64 n = args.constFind(QStringLiteral("n")).value().text().toLongLong(&ok);
        if (!ok) return std::unexpected(TextCallError{QStringLiteral("n must be an integer")});
        return _texts->plural(_id, n);
    }
    std::vector<QString> values;
    values.reserve(std::size_t(_names.size()));
    for (const QString& name : _names) values.push_back(args.constFind(name).value().text());
    return _texts->format(_id, values);
}

std::expected<RichText, TextCallError> TextFunction::build(
    const QHash<QString, LinkSpanBuilder>& builders) const {
    if (_kind != TextKind::Rich)
        return std::unexpected(TextCallError{QStringLiteral("only a rich text takes span builders")});
    if (auto error = checkNames(builders)) return std::unexpected(*error);
    std::vector<const LinkSpanBuilder*> ordered;
    // These point into the caller's hash and are used only during this call.
    for (const QString& name : _names) ordered.push_back(&builders.constFind(name).value());
    return _texts->rich(_id, ordered);
}

}  // namespace zarvo

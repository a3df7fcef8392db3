/*
 * Turns JSON values into the editor's texts and typed text back into values. textForm() starts the
 * recursive write() at depth 0, while scalarText() and valueFromText() serve single fields, and no
 * state is kept between calls except the compiled patterns.
 */
#include "features/profile/model/json_text_form.h"

#include <QRegularExpression>

#include <cmath>
#include <string>

namespace zarvo::json_editor {

namespace {

// Containers write their own indentation, scalars don't. So {"a":{"b":1}} gives the line `  "a":
// {`, with two spaces before the key and the nested object's own two before its brace.
void write(std::string& out, const Json& value, int depth, bool isLast) {
    const std::string outer(static_cast<std::size_t>(depth) * 2, ' ');
    const std::string inner = outer + "  ";
    if (value.is_object()) {
        out += outer + "{\n";
        std::size_t i = 0;
        for (const auto& [key, entry] : value.items()) {
            out += inner + Json(key).dump() + ": ";
            write(out, entry, depth + 1, ++i == value.size());
            out += '\n';
        }
        out += outer + '}';
    } else if (value.is_array()) {
        out += outer + "[\n";
        std::size_t i = 0;
        for (const auto& element : value) {
            // A scalar element needs its indentation from here; a nested container adds its own.
            if (!element.is_structured()) out += inner;
            write(out, element, depth + 1, ++i == value.size());
            out += '\n';
        }
        out += outer + ']';
    } else {
        out += value.dump();
    }
    if (!isLast) out += ',';
}

}  // namespace

QString textForm(const Json& value) {
    std::string out;
    write(out, value, 0, true);
    return QString::fromStdString(out);
}

Json valueFromText(const QString& typed) {
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    static const QRegularExpression hex(QStringLiteral("^([+-]?)0[xX]([0-9a-fA-F]+)$"));
    static const QRegularExpression real(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString text = typed.trimmed();
    bool ok = false;
    if (integer.match(text).hasMatch()) {
        const qint64 n = text.toLongLong(&ok);
        if (ok) return Json(n);
    }
    // "-0x10" is split into sign and digits and gives -16. Digits beyond 64 bits fail here and the
    // input stays text.
    if (const auto m = hex.match(text); m.hasMatch()) {
        const qint64 n = m.captured(2).toLongLong(&ok, 16);
        if (ok) return Json(m.captured(1) == u"-" ? -n : n);
    }
    // Integers too large for 64 bits arrive here too: 9223372036854775808 becomes a real.
    if (real.match(text).hasMatch() || integer.match(text).hasMatch()) {
        const double d = text.toDouble(&ok);
        if (ok && std::isfinite(d)) return Json(d);
    }
    return Json(text.toStdString());
}

QString scalarText(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get_ref<const std::string&>());
    return QString::fromStdString(value.dump());
}

}  // namespace zarvo::json_editor

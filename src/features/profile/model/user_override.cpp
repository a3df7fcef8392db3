/*
 * Converts a user override to JSON text and back. Writing goes from toStr through toJson to one
 * line of text. Reading goes through fromStr, which limits the nesting, parses, sets the version
 * and leaves the fields to fromJson. Parse and type problems come back as text in std::expected,
 * and the first one found ends the reading.
 */
#include "features/profile/model/user_override.h"

#include "core/db/column_value.h"
#include "core/model/record_hash.h"
#include "utils/json_depth.h"

#include <cmath>
#include <limits>

namespace zarvo {

namespace {

using Json = nlohmann::ordered_json;

QString typeError(const char* key, const Json& value, const char* expected) {
    return QStringLiteral("type error: \"%1\" holds %2, expected %3")
        .arg(QLatin1String(key), QString::fromUtf8(value.type_name()), QLatin1String(expected));
}

// A missing key and a JSON null both give nullptr, which is how the nulls written by toJson read
// back as absent values. The pointer leads into `object`, so it must not be used after that object
// is changed or destroyed.
const Json* find(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// A JSON number with any fraction dropped.
std::expected<std::optional<qint64>, QString> optionalInteger(const Json& object, const char* key) {
    const Json* v = find(object, key);
    if (!v) return std::nullopt;
    if (v->is_number_integer()) return v->get<qint64>();
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::unexpected(typeError(key, *v, "an integer"));
        return qint64(u);
    }
    if (v->is_number_float()) {
        const double d = std::trunc(v->get<double>());
        // The bound lies just under 2^63 (about 9.223e18), so the cast below cannot overflow,
        // which would be undefined behaviour. Truncation goes towards zero: 12.9 gives 12 and -0.5
        // gives 0.
        if (!std::isfinite(d) || std::abs(d) >= 9.2e18) return std::unexpected(typeError(key, *v, "an integer"));
        return qint64(d);
    }
    return std::unexpected(typeError(key, *v, "a number"));
}

// Numbers and strings are not converted: 1 or "true" is a type error, while an absent value is
// nullopt and leaves the default to the caller.
std::expected<std::optional<bool>, QString> optionalBool(const Json& object, const char* key) {
    const Json* v = find(object, key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) return std::unexpected(typeError(key, *v, "a bool"));
    return v->get<bool>();
}

// Keeps "not set" apart from false: an empty optional becomes null, not false.
Json json(const std::optional<bool>& v) { return v ? Json(*v) : Json(nullptr); }

}  // namespace

// ordered_json keeps keys in the order of insertion, so the order of these assignments is the
// order in the stored text.
Json UserOverride::toJson() const {
    Json j = Json::object();
    j["version"] = version;
    j["name"] = name ? Json(name->toStdString()) : Json(nullptr);
    j["isAutoUpdateDisable"] = isAutoUpdateDisable;
    j["updateInterval"] = updateInterval ? Json(*updateInterval) : Json(nullptr);
    j["enableWarp"] = json(enableWarp);
    j["enablePsiphon"] = json(enablePsiphon);
    j["enableFragment"] = json(enableFragment);
    return j;
}

// Takes the version as it finds it; bringing it to the current one is left to fromStr. An absent
// version reads as 1 and an absent isAutoUpdateDisable as false, while the other fields stay
// empty.
std::expected<UserOverride, QString> UserOverride::fromJson(const Json& object) {
    if (!object.is_object())
        return std::unexpected(QStringLiteral("type error: the user override is not a JSON object"));
    UserOverride o;
    auto version = optionalInteger(object, "version");
    if (!version) return std::unexpected(version.error());
    o.version = version->value_or(1);
    if (const Json* v = find(object, "name")) {
        if (!v->is_string()) return std::unexpected(typeError("name", *v, "a string"));
        o.name = QString::fromStdString(v->get<std::string>());
    }
    auto disabled = optionalBool(object, "isAutoUpdateDisable");
    if (!disabled) return std::unexpected(disabled.error());
    o.isAutoUpdateDisable = disabled->value_or(false);
    auto interval = optionalInteger(object, "updateInterval");
    if (!interval) return std::unexpected(interval.error());
    o.updateInterval = *interval;
    // Member pointers let one loop fill the three switches. An absent key assigns nullopt, so the
    // switch stays unset and does not turn into false.
    for (auto [key, field] : {std::pair{"enableWarp", &UserOverride::enableWarp},
                              std::pair{"enablePsiphon", &UserOverride::enablePsiphon},
                              std::pair{"enableFragment", &UserOverride::enableFragment}}) {
        auto value = optionalBool(object, key);
        if (!value) return std::unexpected(value.error());
        o.*field = *value;
    }
    return o;
}

// The -1 asks for output without line breaks or indentation. With the replace handler, bytes that
// are not valid UTF-8 are substituted, where the default handler would throw.
QString UserOverride::toStr() const {
    return QString::fromStdString(toJson().dump(-1, ' ', false, Json::error_handler_t::replace));
}

// There are three outcomes to tell apart: an error, success without a record (no text), and
// success with one.
std::expected<std::optional<UserOverride>, QString> UserOverride::fromStr(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const std::string bytes = text->toStdString();
    // Checked before parsing, so text that nests too deeply is turned down before a JSON tree is
    // built from it.
    if (jsonNestsDeeperThan(bytes))
        return std::unexpected(QStringLiteral("the user override ") + QString::fromStdString(jsonTooDeepText()));
    // The last argument turns parse exceptions off; bad text gives a discarded value instead,
    // which has to be tested before any other use.
    Json object = Json::parse(bytes, nullptr, false);
    if (object.is_discarded()) return std::unexpected(QStringLiteral("the user override is not valid JSON"));
    if (!object.is_object())
        return std::unexpected(QStringLiteral("type error: the user override is not a JSON object"));
    // Stored overrides of every format version read as the current one.
    if (const Json* v = find(object, "version"); v && !v->is_number_integer() && !v->is_number_unsigned())
        return std::unexpected(typeError("version", *v, "an integer"));
    // Replaces the stored number, or adds the key when it is missing: {"version":3,"name":"a"}
    // goes to fromJson with version 1.
    object["version"] = 1;
    auto parsed = fromJson(object);
    if (!parsed) return std::unexpected(parsed.error());
    return std::optional<UserOverride>(std::move(*parsed));
}

QString UserOverride::toString() const {
    return QStringLiteral("UserOverride(version: ") + QString::number(version) + QStringLiteral(", name: ") +
           db::valueText(name) + QStringLiteral(", isAutoUpdateDisable: ") + db::valueText(isAutoUpdateDisable) +
           QStringLiteral(", updateInterval: ") + db::valueText(updateInterval) + QStringLiteral(", enableWarp: ") +
           db::valueText(enableWarp) + QStringLiteral(", enablePsiphon: ") + db::valueText(enablePsiphon) +
           QStringLiteral(", enableFragment: ") + db::valueText(enableFragment) + QLatin1Char(')');
}

size_t qHash(const UserOverride& o, size_t seed) {
    return hashCombine(seed, hashFields(o.version, o.name, o.isAutoUpdateDisable, o.updateInterval, o.enableWarp,
                                        o.enablePsiphon, o.enableFragment));
}

}  // namespace zarvo

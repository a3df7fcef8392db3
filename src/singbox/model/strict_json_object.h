#pragma once

#include "core/model/optional_range.h"
#include "singbox/model/option_enums.h"

#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <chrono>
#include <expected>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zarvo {

// Why a strict read of a JSON object failed; the message names the dotted key.
class StrictJsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the members of one JSON object strictly: every asked key must be present with a value of
// the asked type, else StrictJsonError. Used inside `fromJson` of the option document's records,
// which turn the error into a failure value.
class StrictJsonObject {
public:
    // `path` is the dotted key of the object in its document (empty for the document itself).
    StrictJsonObject(const nlohmann::ordered_json& value, std::string path);

    bool boolean(std::string_view key) const;
    QString text(std::string_view key) const;
    // A text or null.
    std::optional<QString> optionalText(std::string_view key) const;
    // Any JSON number, its integer part.
    qint64 integer(std::string_view key) const;
    // An integer number of seconds (any JSON number, its integer part), kept in microseconds; a
    // count past their range fails.
    std::chrono::microseconds seconds(std::string_view key) const;
    // A range in its text form; the empty text is a range without bounds.
    OptionalRange range(std::string_view key) const;
    // One of the enumeration's document texts, matched exactly.
    template <OptionEnum E>
    E enumeration(std::string_view key) const {
        const std::string& value = stringMember(key);
        if (auto parsed = fromDocumentText<E>(value)) return *parsed;
        fail(key, "holds \"" + value + "\", which is no " + std::string(OptionEnumTable<E>::typeName));
    }
    // A JSON object, as it is.
    const nlohmann::ordered_json& object(std::string_view key) const;
    // A JSON object, to read strictly in turn.
    StrictJsonObject nested(std::string_view key) const;

    const std::string& path() const { return _path; }

private:
    const nlohmann::ordered_json& member(std::string_view key) const;
    const std::string& stringMember(std::string_view key) const;
    std::string dotted(std::string_view key) const;
    [[noreturn]] void fail(std::string_view key, const std::string& what) const;

    const nlohmann::ordered_json& _value;
    std::string _path;
};

// Runs a strict read; a StrictJsonError becomes the failure text.
template <class F>
auto readStrictly(F&& read) -> std::expected<decltype(read()), QString> {
    try {
        return read();
    } catch (const StrictJsonError& e) {
        return std::unexpected(QString::fromUtf8(e.what()));
    }
}

// UTF-8 bytes of a text, as JSON strings hold them.
inline std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace zarvo

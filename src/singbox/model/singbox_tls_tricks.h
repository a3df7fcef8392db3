#pragma once

#include "core/model/optional_range.h"
#include "singbox/model/strict_json_object.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <expected>

namespace zarvo {

// The TLS tricks of the option document: fragmenting the TLS hello, mixing the case of the server
// name and padding.
struct SingboxTlsTricks {
    bool enableFragment = false;
    OptionalRange fragmentSize;
    OptionalRange fragmentSleep;
    bool mixedSniCase = false;
    bool enablePadding = false;
    OptionalRange paddingSize;

    bool operator==(const SingboxTlsTricks&) const = default;
    std::size_t hash() const;
    QString toString() const;

    // Keys "enable-fragment", "fragment-size", "fragment-sleep", "mixed-sni-case", "enable-padding",
    // "padding-size", in that order; ranges in their text form.
    nlohmann::ordered_json toJson() const;
    static std::expected<SingboxTlsTricks, QString> fromJson(const nlohmann::ordered_json& json);
    // Throws StrictJsonError.
    static SingboxTlsTricks read(const StrictJsonObject& object);
};

}  // namespace zarvo

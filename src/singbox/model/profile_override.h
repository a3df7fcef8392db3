#pragma once

// Merging a profile's override text into the JSON form of the option document. The profile parser
// offers this as its `applyProfileOverride`; the option repository uses it before reading the
// merged document back.

#include <QString>

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>

namespace zarvo {

// Merges `overrides` into `target`, key by key in the override's order: where both hold a JSON
// object the two are merged the same way, recursively; otherwise the override's value replaces
// (or adds) the target's. Lists are replaced whole; a null sets null. Keys keep their place.
void mergeJson(nlohmann::ordered_json& target, const nlohmann::ordered_json& overrides);

// `options` unchanged when the text is absent or holds no "{"; otherwise the text must be a JSON
// object, merged into `options` with mergeJson. A text with "{" that is not a JSON object fails.
std::expected<nlohmann::ordered_json, QString> applyProfileOverride(nlohmann::ordered_json options,
                                                                    const std::optional<QString>& overrideText);

}  // namespace zarvo

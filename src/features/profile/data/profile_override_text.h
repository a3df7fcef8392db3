#pragma once

#include "core/db/profile_entry.h"
#include "features/profile/model/profile_entity.h"
#include "features/profile/model/user_override.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>

namespace zarvo {

// The override text of a profile: the keys of the core's option document that its subscription
// headers and its user override switch on, as a JSON object text, and the merging of such a text
// into the document. ProfileParser offers these as its class-level operations.
class ProfileOverrideText {
public:
    // The override text of a profile's headers and user override ("{}" when they switch nothing on).
    static QString profileOverride(const std::optional<ProfileHeaders>& headers,
                                   const std::optional<UserOverride>& userOverride);
    // `options` merged with an override text (unchanged without one); an override text with "{"
    // that is not a JSON object fails.
    static std::expected<nlohmann::ordered_json, QString> applyProfileOverride(nlohmann::ordered_json options,
                                                                             const std::optional<QString>& overrideText);
    // The override text of a row about to be stored.
    static std::expected<QString, QString> profileOverrideHelper(const db::ProfileEntriesCompanion& row);
};

}  // namespace zarvo

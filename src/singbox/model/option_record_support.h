#pragma once

// Small helpers shared by the records of the option document: hashing over fields and the
// diagnostic text form, which never shows the user's secrets.

#include "core/model/record_hash.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <string_view>

namespace zarvo {

// "Name(" + the record's JSON + ")", with every non-empty license key, conduit pairing id and
// LAN-sharing password replaced by "***".
QString diagnosticText(std::string_view recordName, nlohmann::ordered_json json);

}  // namespace zarvo

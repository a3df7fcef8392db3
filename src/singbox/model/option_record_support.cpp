#include "singbox/model/option_record_support.h"

#include <algorithm>
#include <array>
#include <string>

namespace zarvo {

namespace {

constexpr std::array<std::string_view, 3> secretKeys{"license-key", "conduit-pairing-id", "lan-sharing-password"};

void maskSecrets(nlohmann::ordered_json& json) {
    if (!json.is_object()) return;
    for (auto& [key, value] : json.items()) {
        const bool secret = std::find(secretKeys.begin(), secretKeys.end(), key) != secretKeys.end();
        if (secret && value.is_string() && !value.get_ref<const std::string&>().empty()) value = "***";
        else maskSecrets(value);
    }
}

}  // namespace

QString diagnosticText(std::string_view recordName, nlohmann::ordered_json json) {
    maskSecrets(json);
    return QString::fromUtf8(recordName.data(), static_cast<qsizetype>(recordName.size())) + QLatin1Char('(') +
           QString::fromStdString(json.dump()) + QLatin1Char(')');
}

}  // namespace zarvo

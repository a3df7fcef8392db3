/*
 * Turns a record's JSON into its text form: secrets are masked in the by-value copy, so the
 * caller's record keeps its real values.
 */
#include "singbox/model/option_record_support.h"

#include "utils/redaction.h"

#include <string>

namespace zarvo {

namespace {

void maskSecrets(nlohmann::ordered_json& json) {
    if (!json.is_object()) return;
    for (auto& [key, value] : json.items()) {
        const bool secret = redaction::isSecretName(QString::fromStdString(key));
        // An empty secret stays "", so the text shows that none is set. Nested objects are
        // searched by recursion.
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

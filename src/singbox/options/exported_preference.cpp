/*
 * Turns a JSON scalar into the preference store's value by its JSON type and fails with the
 * value's dumped text for anything else.
 */
#include "singbox/options/exported_preference.h"

namespace zarvo::singbox {

std::expected<StoredValue, QString> storedValueOfJson(const nlohmann::ordered_json& value) {
    if (value.is_boolean()) return StoredValue(value.get<bool>());
    // The JSON type decides, not the amount: 5 becomes a qint64, 5.0 a double.
    if (value.is_number_integer()) return StoredValue(static_cast<qint64>(value.get<std::int64_t>()));
    if (value.is_number_float()) return StoredValue(value.get<double>());
    if (value.is_string()) return StoredValue(QString::fromStdString(value.get_ref<const std::string&>()));
    return std::unexpected(QStringLiteral("unsupported value ") + QString::fromStdString(value.dump()));
}

}  // namespace zarvo::singbox

/*
 * Checks an options text as a whole, then writes its entries into the preferences one by one. The
 * checks come first, so a refused text changes nothing. After that there is no rollback: an entry
 * that fails is counted and those already written stay.
 */
#include "features/settings/data/config_option_import.h"

#include "features/settings/data/config_options.h"
#include "utils/json_depth.h"

#include <nlohmann/json.hpp>

namespace zarvo {

namespace {

using Options = settings::ConfigOptions;

const QString kLanKey = QStringLiteral("allow-connection-from-lan");
const QString kLanPasswordKey = QStringLiteral("lan-sharing-password");

}  // namespace

std::expected<OptionsImportReport, QString> importOptionDocument(state::Container& container, const QString& text,
                                                                 const log::Logger& logger) {
    const std::string utf8 = text.toStdString();
    if (jsonNestsDeeperThan(utf8)) return std::unexpected(QStringLiteral("the options ") + QString::fromStdString(jsonTooDeepText()));
    // With exceptions turned off, a syntax error comes back as a discarded value, tested next.
    const auto document = nlohmann::ordered_json::parse(utf8, nullptr, false);
    if (document.is_discarded()) return std::unexpected(QStringLiteral("the options are not JSON"));
    if (!document.is_object()) return std::unexpected(QStringLiteral("the options are not a JSON object"));
    OptionsImportReport report;
    // LAN access without a password opens the proxy to the whole network: it waits for the user.
    const auto* lan = locateOptionPath(document, kLanKey);
    // A string password in the document outranks the stored one, even when it is empty; a missing
    // or non-string one leaves the stored password to decide.
    const auto* password = locateOptionPath(document, kLanPasswordKey);
    const bool passwordAfter = password && password->is_string() ? !password->get<std::string>().empty()
                                                                  : !container.read(Options::lanSharingPassword).isEmpty();
    // Held back only if the import would switch access on: with it already on in the store, a
    // `true` passes through.
    report.lanHeldBack = lan && lan->is_boolean() && lan->get<bool>() && !passwordAfter &&
                         !container.read(Options::allowConnectionFromLan);
    for (const auto& entry : Options::preferences) {
        if (report.lanHeldBack && entry.path == kLanKey) continue;
        const auto* value = locateOptionPath(document, entry.path);
        // Absent and null entries keep the stored preference and count as neither imported nor
        // skipped.
        if (value == nullptr || value->is_null()) continue;
        if (auto updated = entry.preference->updateFromDocument(container, *value); !updated) {
            logger.debug(QStringLiteral("error updating [") + entry.path + QStringLiteral("]: ") + updated.error());
            ++report.skipped;
            continue;
        }
        ++report.imported;
    }
    return report;
}

}  // namespace zarvo

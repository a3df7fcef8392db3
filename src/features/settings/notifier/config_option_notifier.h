#pragma once

#include "core/exchange/exchange_operations.h"
#include "core/logger/logger.h"
#include "core/state/providers.h"
#include "features/settings/data/config_option_import.h"
#include "singbox/model/singbox_config_option.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <expected>
#include <memory>
#include <optional>

namespace zarvo {

// Moves the options out and in (a running core follows them through the connection's
// `ConfigOptionApplier`).
//
// Exports write the option document's JSON (indent 2), the anonymous form without the private
// values. Imports read every exported path back (enumerations by document text or name), skip
// what cannot be read and say so; text that is not a JSON object fails. Every export and import
// yields whether it was done and tells the user through a notice. An import that would switch LAN
// access on while no password is set leaves it off and, once the import is done, asks the user (as
// switching it on by hand does); only a yes switches it on.
class ConfigOptionNotifier final : public state::AsyncNotifier<bool>,
                                   public std::enable_shared_from_this<ConfigOptionNotifier>,
                                   private log::AppLogger<ConfigOptionNotifier> {
public:
    QCoro::Task<bool> build(state::Ref& ref) override;

    QCoro::Task<bool> exportJsonClipboard(bool excludePrivate = true);
    QCoro::Task<bool> exportJsonFile(bool excludePrivate = true);
    QCoro::Task<bool> importFromClipboard();
    QCoro::Task<bool> importFromJsonFile();
    // Resets the exportable options to their defaults, then builds the holder again.
    void resetOption();

    // The export text; none when it cannot be made (logged).
    std::optional<QString> exportJson(bool excludePrivate);
    // Imports a text; fails when it is not a JSON object.
    std::expected<OptionsImportReport, QString> importJson(const QString& text);

private:
    exchange::StepResult exportStep(bool excludePrivate);
    exchange::StepResult importStep(const QString& text, const Translations& t);
    // After an import: asks whether LAN access held back by it may go on.
    QCoro::Task<> confirmHeldLan();

    bool _lanHeldBack = false;
};

// Kept alive; built at start-up by its first observer.
extern const state::AsyncNotifierProvider<ConfigOptionNotifier> configOptionNotifierProvider;

}  // namespace zarvo

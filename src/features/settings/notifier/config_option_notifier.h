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

// Keeps a running core in step with the options, and moves the options out and in.
//
// While connected, a change of the option document reaches the core through one reconnect. A
// change within `kReconnectGap` of the last one acted on is not dropped: the latest document is
// applied once the gap has passed. A change back to the document the core last took does nothing.
// A change made while the connection is on its way (connecting, restarting) is applied once it
// runs.
// A change of the VPN (TUN) mode disconnects, waits (at most `kDisconnectWait`) for the status to
// reach disconnected and connects again, in a task that outlives this holder's rebuild.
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
    static constexpr std::chrono::milliseconds kReconnectGap{100};
    static constexpr std::chrono::milliseconds kDisconnectWait{15000};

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
    void onDocument(const std::optional<SingboxConfigOption>& previous, const SingboxConfigOption& next);
    // Acts on `next` now, or once the gap after the last change acted on has passed.
    void consider(const SingboxConfigOption& next, const std::optional<SingboxConfigOption>& applied);
    void act(const SingboxConfigOption& next, const std::optional<SingboxConfigOption>& applied);
    void applyLatest();
    std::optional<SingboxConfigOption> lastApplied();
    exchange::StepResult exportStep(bool excludePrivate);
    exchange::StepResult importStep(const QString& text, const Translations& t);
    // After an import: asks whether LAN access held back by it may go on.
    QCoro::Task<> confirmHeldLan();

    bool _serviceRunning = false;
    std::optional<qint64> _lastReconnectAt;
    std::optional<quint64> _pending;
    // A change came while the connection was not running but not down either.
    bool _missed = false;
    bool _lanHeldBack = false;
};

// Kept alive; built at start-up by its first observer.
extern const state::AsyncNotifierProvider<ConfigOptionNotifier> configOptionNotifierProvider;

}  // namespace zarvo

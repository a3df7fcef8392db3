#include "features/settings/notifier/config_option_notifier.h"

#include "core/dialog/dialog_service.h"
#include "core/exchange/exchange_operations.h"
#include "core/localization/translations_provider.h"
#include "core/notification/notice_services.h"
#include "core/state/one_shot.h"
#include "features/connection/data/connection_data_providers.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/connection/notifier/service_running.h"
#include "features/profile/notifier/profile_stream_providers.h"
#include "features/settings/data/config_options.h"
#include "utils/detached_task.h"

#include <QStringList>

#include <stdexcept>

namespace zarvo {

namespace {

using Options = settings::ConfigOptions;

// Until the connection reaches disconnected (or an error), or the limit passes: whether it did.
QCoro::Task<bool> disconnected(state::Container& container, std::chrono::milliseconds limit) {
    const state::OneShot<bool> reached;
    auto subscription = container.listen(
        connectionNotifierProvider,
        [reached](const auto&, const state::AsyncValue<ConnectionStatus>& next) {
            if (next.hasError() || (next.isData() && next.valueOrNull()->template is<ConnectionStatus::Disconnected>()))
                reached.set(true);
        },
        true);
    auto& scheduler = container.scheduler();
    const auto timer = scheduler.schedule(limit, [reached] { reached.set(false); });
    const bool done = co_await reached;
    scheduler.cancel(timer);
    co_return done;
}

// Off, then on again once the connection is down. Holds the connection, not the option holder,
// whose rebuild (the service stops running) must not end it.
QCoro::Task<> switchTun(std::shared_ptr<ConnectionNotifier> connection, std::chrono::milliseconds limit) {
    auto off = connection->toggleConnection();
    co_await off;
    if (!connection->mounted()) co_return;
    auto down = disconnected(connection->ref().container(), limit);
    const bool reached = co_await down;
    if (!connection->mounted()) co_return;
    if (!reached) {
        log::Logger(QStringLiteral("ConfigOptionNotifier")).warning(QStringLiteral("connection did not stop in time, not reconnecting"));
        co_return;
    }
    auto on = connection->toggleConnection();
    co_await on;
}

QCoro::Task<> reconnectWithActiveProfile(std::shared_ptr<ConnectionNotifier> connection) {
    auto loading = state::future(connection->ref().container(), activeProfileProvider);
    auto profile = co_await loading;
    if (!connection->mounted()) co_return;
    auto reconnecting = connection->reconnect(std::move(profile), ConnectionNotifier::ReconnectCause::optionsChanged);
    co_await reconnecting;
}

}  // namespace

QCoro::Task<bool> ConfigOptionNotifier::build(state::Ref& ref) {
    auto& scheduler = ref.container().scheduler();
    if (_pending) {
        // The connection went on its way (a restart) with a change still to apply.
        scheduler.cancel(*_pending);
        _missed = true;
    }
    _pending.reset();
    _serviceRunning = ref.watch(serviceRunningProvider);
    std::weak_ptr<ConfigOptionNotifier> weak = weak_from_this();
    ref.onDispose([weak, &scheduler] {
        if (auto self = weak.lock(); self && self->_pending) {
            scheduler.cancel(*self->_pending);
            self->_pending.reset();
            self->_missed = true;
        }
    });
    // Once down, the next connect takes the document of its moment: nothing is missed.
    ref.listen(
        connectionNotifierProvider,
        [weak](const auto&, const state::AsyncValue<ConnectionStatus>& next) {
            auto self = weak.lock();
            if (self && next.isData() && next.valueOrNull()->template is<ConnectionStatus::Disconnected>()) self->_missed = false;
        },
        true);
    ref.listen(
        Options::singboxConfigOptions,
        [weak](const std::optional<SingboxConfigOption>& previous, const SingboxConfigOption& next) {
            if (auto self = weak.lock()) self->onDocument(previous, next);
        },
        true);
    // A change made while the connection was on its way (connecting or restarting) is applied now
    // that it runs.
    if (_serviceRunning && _missed) {
        _missed = false;
        const auto applied = lastApplied();
        const auto current = ref.read(Options::singboxConfigOptions);
        if (!applied || current != *applied) consider(current, applied);
    }
    co_return false;
}

std::optional<SingboxConfigOption> ConfigOptionNotifier::lastApplied() {
    return ref().container().read(connectionRepositoryProvider)->lastAppliedOptions();
}

void ConfigOptionNotifier::onDocument(const std::optional<SingboxConfigOption>& previous, const SingboxConfigOption& next) {
    if (!previous || next == *previous) return;
    if (!_serviceRunning) {
        _missed = true;
        return;
    }
    const auto applied = lastApplied();
    if (applied && next == *applied) return;
    consider(next, applied);
}

void ConfigOptionNotifier::consider(const SingboxConfigOption& next, const std::optional<SingboxConfigOption>& applied) {
    auto& scheduler = ref().container().scheduler();
    const qint64 now = scheduler.nowMs();
    if (_lastReconnectAt && now - *_lastReconnectAt <= kReconnectGap.count()) {
        // Within the gap: the latest document goes once the gap has passed.
        if (!_pending) {
            const auto wait = std::chrono::milliseconds(*_lastReconnectAt + kReconnectGap.count() + 1 - now);
            std::weak_ptr<ConfigOptionNotifier> weak = weak_from_this();
            _pending = scheduler.schedule(wait, [weak] {
                if (auto self = weak.lock()) self->applyLatest();
            });
        }
        return;
    }
    act(next, applied);
}

void ConfigOptionNotifier::applyLatest() {
    _pending.reset();
    if (!mounted() || !_serviceRunning) return;
    const auto current = ref().container().read(Options::singboxConfigOptions);
    const auto applied = lastApplied();
    if (applied && current == *applied) return;
    act(current, applied);
}

void ConfigOptionNotifier::act(const SingboxConfigOption& next, const std::optional<SingboxConfigOption>& applied) {
    auto& container = ref().container();
    _lastReconnectAt = container.scheduler().nowMs();
    auto connection = container.notifier(connectionNotifierProvider);
    if (applied && applied->enableTun == next.enableTun) {
        startDetached(reconnectWithActiveProfile(connection));
        return;
    }
    logger().debug(QStringLiteral("tun option changed, reconnecting"));
    startDetached(switchTun(connection, kDisconnectWait));
}

// ---- export -------------------------------------------------------------------------------------

std::optional<QString> ConfigOptionNotifier::exportJson(bool excludePrivate) {
    try {
        auto json = ref().container().read(Options::singboxConfigOptions).toJson();
        if (excludePrivate) {
            for (const QString& path : Options::privatePreferencesKeys) {
                const auto cut = path.lastIndexOf(u'.');
                nlohmann::ordered_json* parent = cut < 0 ? &json : locateOptionPath(json, path.left(cut));
                if (parent != nullptr && parent->is_object()) parent->erase(path.mid(cut + 1).toStdString());
            }
        }
        return QString::fromStdString(json.dump(2, ' ', false));
    } catch (...) {
        logger().warning(QStringLiteral("error creating config options json"), std::current_exception());
        return std::nullopt;
    }
}

QCoro::Task<bool> ConfigOptionNotifier::exportJsonClipboard(bool excludePrivate) {
    auto self = shared_from_this();
    auto run = exchange::toClipboard(ref().container(), logger(), QStringLiteral("error exporting config options to clipboard"),
                                     [self, excludePrivate]() -> exchange::StepResult { return self->exportStep(excludePrivate); });
    const bool done = co_await run;
    co_return done;
}

QCoro::Task<bool> ConfigOptionNotifier::exportJsonFile(bool excludePrivate) {
    auto self = shared_from_this();
    auto run = exchange::toFile(
        ref().container(), logger(), QStringLiteral("error exporting config options to json file"),
        [excludePrivate](const Translations& t) {
            const auto& texts = t.pages().settings().options().export_();
            return excludePrivate ? texts.anonymousToFile() : texts.allToFile();
        },
        QStringLiteral("zarvo_options.json"), [self, excludePrivate]() -> exchange::StepResult { return self->exportStep(excludePrivate); });
    const bool done = co_await run;
    co_return done;
}

exchange::StepResult ConfigOptionNotifier::exportStep(bool excludePrivate) {
    if (!mounted()) return std::unexpected(QStringLiteral("the options are gone"));
    return exportJson(excludePrivate);
}

// ---- import -------------------------------------------------------------------------------------

std::expected<OptionsImportReport, QString> ConfigOptionNotifier::importJson(const QString& text) {
    return importOptionDocument(ref().container(), text, logger());
}

exchange::StepResult ConfigOptionNotifier::importStep(const QString& text, const Translations& t) {
    if (!mounted()) return std::unexpected(QStringLiteral("the options are gone"));
    const auto report = importJson(text);
    if (!report) return std::unexpected(report.error());
    _lanHeldBack = report->lanHeldBack;
    // The skipped entries are logged one by one above; the notice says that some were skipped.
    if (report->skipped > 0) {
        logger().info(QStringLiteral("options imported, [%1] entries skipped").arg(report->skipped));
        return t.common().msg().import_().partial();
    }
    return t.common().msg().import_().success();
}

QCoro::Task<bool> ConfigOptionNotifier::importFromClipboard() {
    auto self = shared_from_this();
    auto run = exchange::fromClipboard(ref().container(), logger(), QStringLiteral("error importing config options from clipboard"),
                                       [self](const QString& text, const Translations& t) { return self->importStep(text, t); });
    const bool done = co_await run;
    auto asking = self->confirmHeldLan();
    co_await asking;
    co_return done;
}

QCoro::Task<bool> ConfigOptionNotifier::importFromJsonFile() {
    auto self = shared_from_this();
    auto run = exchange::fromFile(
        ref().container(), logger(), QStringLiteral("error importing config options from json file"),
        [](const Translations& t) { return t.pages().settings().options().import_().file(); },
        [self](const QByteArray& bytes, const Translations& t) { return self->importStep(QString::fromUtf8(bytes), t); });
    const bool done = co_await run;
    auto asking = self->confirmHeldLan();
    co_await asking;
    co_return done;
}

QCoro::Task<> ConfigOptionNotifier::confirmHeldLan() {
    if (!_lanHeldBack || !mounted()) co_return;
    _lanHeldBack = false;
    auto& container = ref().container();
    const auto allow = container.notifier(Options::allowConnectionFromLan);
    const auto dialogs = container.read(dialogServiceProvider);
    auto loading = state::future(container, translationsProvider);
    const std::shared_ptr<const Translations> texts = co_await loading;
    auto asking = dialogs->showConfirmation(texts->pages().settings().inbound().lanSharing(),
                                            texts->pages().settings().inbound().lanSharingNoPasswordWarning());
    const bool agreed = co_await asking;
    if (agreed) allow->update(true);
}

void ConfigOptionNotifier::resetOption() {
    auto& container = ref().container();
    for (const auto& entry : Options::preferences) entry.preference->reset(container);
    ref().invalidateSelf();
}

const state::AsyncNotifierProvider<ConfigOptionNotifier> configOptionNotifierProvider(QStringLiteral("configOptionNotifierProvider"),
                                                                                      state::Lifetime::keepAlive);

}  // namespace zarvo

/*
 * Moves the core options out as JSON and back in, through the clipboard or a file, and resets
 * them. Each transfer passes a step lambda to an exchange operation and returns that operation's
 * bool. The export step dumps the option document; the import step writes the preferences and
 * picks the notice text. An import may also set `_lanHeldBack`, which `confirmHeldLan` reads once
 * the exchange has ended, so that order matters.
 */
#include "features/settings/notifier/config_option_notifier.h"

#include "core/dialog/dialog_service.h"
#include "core/exchange/exchange_operations.h"
#include "core/localization/translations_provider.h"
#include "core/notification/notice_services.h"
#include "features/settings/data/config_options.h"
#include "utils/detached_task.h"

#include <QStringList>

#include <stdexcept>

namespace zarvo {

namespace {

using Options = settings::ConfigOptions;

}  // namespace

// The state carries no options: they live in the preferences, and this notifier serves for its
// methods.
QCoro::Task<bool> ConfigOptionNotifier::build(state::Ref&) { co_return false; }

// ---- export -------------------------------------------------------------------------------------

std::optional<QString> ConfigOptionNotifier::exportJson(bool excludePrivate) {
    try {
        auto json = ref().container().read(Options::singboxConfigOptions).toJson();
        if (excludePrivate) {
            // Private values are cut from the local JSON copy, so the stored preferences keep
            // them.
            for (const QString& path : Options::privatePreferencesKeys) {
                // For "a.b.c" the cut is at 3: the parent is found at "a.b" and "c" is erased from
                // it. Without a dot the cut is -1, the parent is the root and `mid(0)` gives the
                // whole path.
                const auto cut = path.lastIndexOf(u'.');
                nlohmann::ordered_json* parent = cut < 0 ? &json : locateOptionPath(json, path.left(cut));
                if (parent != nullptr && parent->is_object()) parent->erase(path.mid(cut + 1).toStdString());
            }
        }
        // Indents by two spaces and leaves non-ASCII text unescaped. `dump` throws on invalid
        // UTF-8, which the handler below turns into none.
        return QString::fromStdString(json.dump(2, ' ', false));
    } catch (...) {
        logger().warning(QStringLiteral("error creating config options json"), std::current_exception());
        return std::nullopt;
    }
}

QCoro::Task<bool> ConfigOptionNotifier::exportJsonClipboard(bool excludePrivate) {
    // Holds the notifier alive while the coroutine is suspended. Being alive doesn't mean being
    // mounted, so the steps check that separately.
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

// Runs from within the exchange, possibly after the provider's entry is gone, when `ref()` must
// not be used. A failed dump has already been logged by `exportJson` and passes on as an empty
// optional, not as an error text.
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
    // The step's result has room for the notice text alone, so the held-back flag travels through
    // the member. A refused document returns before this and leaves the flag as it was.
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
    // Runs whatever `done` says, since the flag decides whether to ask. The returned bool speaks
    // for the import, not for the user's answer.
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
    // Cleared before the first suspension, so one import asks at most once, even if another call
    // comes in while the dialog is open.
    _lanHeldBack = false;
    auto& container = ref().container();
    // What is needed from `ref()` is fetched before the first await; the code after it uses these
    // locals and so doesn't depend on the notifier still being mounted.
    const auto allow = container.notifier(Options::allowConnectionFromLan);
    const auto dialogs = container.read(dialogServiceProvider);
    auto loading = state::future(container, translationsProvider);
    const std::shared_ptr<const Translations> texts = co_await loading;
    auto asking = dialogs->showConfirmation(texts->pages().settings().inbound().lanSharing(),
                                            texts->pages().settings().inbound().lanSharingNoPasswordWarning());
    const bool agreed = co_await asking;
    // Declining needs no write, because the import left LAN access off.
    if (agreed) allow->update(true);
}

void ConfigOptionNotifier::resetOption() {
    auto& container = ref().container();
    for (const auto& entry : Options::preferences) entry.preference->reset(container);
    // `build` watches no preference, so the resets alone wouldn't refresh this notifier; it has to
    // invalidate itself.
    ref().invalidateSelf();
}

const state::AsyncNotifierProvider<ConfigOptionNotifier> configOptionNotifierProvider(QStringLiteral("configOptionNotifierProvider"),
                                                                                      state::Lifetime::keepAlive);

}  // namespace zarvo

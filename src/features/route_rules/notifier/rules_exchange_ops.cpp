// The exchange operations of the route-rule store: the link on the clipboard, the JSON file and
// the incoming link.

#include "core/dialog/dialog_service.h"
#include "core/exchange/exchange_operations.h"
#include "core/localization/translations_provider.h"
#include "core/notification/notice_services.h"
#include "features/route_rules/data/rule_exchange.h"
#include "features/route_rules/notifier/rules_notifier.h"

#include <stdexcept>

namespace zarvo {

namespace {

// The error of a step that finds its notifier unmounted. A step runs some time after the operation
// was started, and the list can be released in between.
const QString kGone = QStringLiteral("the rule list is gone");

QString importedText(const Translations& t) { return t.common().msg().import_().success(); }

}  // namespace

// `self` keeps the notifier object alive for as long as the step may still run, but it does not
// keep it mounted: the provider is auto-disposed, so the step tests `mounted()` before it reads
// the state.
QCoro::Task<bool> RulesNotifier::exportJsonToClipboard() {
    auto self = shared_from_this();
    auto run = exchange::toClipboard(ref().container(), logger(), QStringLiteral("error exporting route rules to clipboard"),
                                     [self]() -> exchange::StepResult {
                                         if (!self->mounted()) return std::unexpected(kGone);
                                         return rule_exchange::linkOf(self->state().rules);
                                     });
    const bool done = co_await run;
    co_return done;
}

QCoro::Task<bool> RulesNotifier::saveRulesAsJsonFile() {
    auto self = shared_from_this();
    auto run = exchange::toFile(
        ref().container(), logger(), QStringLiteral("error exporting route rules to json file"),
        [](const Translations& t) { return t.pages().settings().routing().routeRule().options().export_().file(); },
        QStringLiteral("route_rules.json"), [self]() -> exchange::StepResult {
            if (!self->mounted()) return std::unexpected(kGone);
            // A step hands back text, so the UTF-8 bytes of the file are turned into a string
            // here.
            return QString::fromUtf8(rule_exchange::fileBytes(self->state().rules));
        });
    const bool done = co_await run;
    co_return done;
}

// Three outcomes: an error when the payload cannot be decoded, false when the decoded rules could
// not be written, true when they are published and on disk. The payload is decoded whole before
// `replaceAll` runs, so an unreadable one leaves the present list untouched.
std::expected<bool, QString> RulesNotifier::importPayload(const QString& payload) {
    auto rules = rule_exchange::rulesFromPayload(payload);
    if (!rules) return std::unexpected(rules.error());
    return replaceAll(std::move(*rules)).has_value();
}

std::expected<bool, QString> RulesNotifier::importRules(const QString& payload) {
    const auto imported = importPayload(payload);
    // Hands on both the decoding error and the false of a failed write, so the success notice
    // below follows a finished import only.
    if (!imported || !*imported) return imported;
    // Without loaded translations the notice is left out; the import still counts as done.
    if (const auto t = ref().read(translationsProvider); t.hasValue())
        ref().read(toastServiceProvider)->showSuccessToast(importedText(*t.requireValue()));
    return true;
}

QCoro::Task<bool> RulesNotifier::importRulesFromClipboard() {
    auto self = shared_from_this();
    auto run = exchange::fromClipboard(ref().container(), logger(), QStringLiteral("error importing route rules from clipboard"),
                                       [self](const QString& text, const Translations& t) -> exchange::StepResult {
                                           const auto payload = rule_exchange::payloadOfLink(text);
                                           // Text without a payload ends the step with neither an
                                           // error nor a success text, so ordinary clipboard
                                           // content is not reported as a failure.
                                           if (!payload) return std::nullopt;
                                           // Tested before `importPayload`, which publishes a new
                                           // state and so needs a mounted notifier.
                                           if (!self->mounted()) return std::unexpected(kGone);
                                           const auto imported = self->importPayload(*payload);
                                           if (!imported) return std::unexpected(imported.error());
                                           // A failed write has told the user already.
                                           if (!*imported) return std::nullopt;
                                           return importedText(t);
                                       });
    const bool done = co_await run;
    co_return done;
}

QCoro::Task<bool> RulesNotifier::importRulesFromJsonFile() {
    auto self = shared_from_this();
    auto run = exchange::fromFile(
        ref().container(), logger(), QStringLiteral("error importing route rules from json file"),
        [](const Translations& t) { return t.pages().settings().routing().routeRule().options().import_().file(); },
        [self](const QByteArray& bytes, const Translations& t) -> exchange::StepResult {
            // Decoding needs no state and comes first: a bad file gives its own error even if the
            // list is gone by then.
            auto rules = rule_exchange::rulesFromFile(bytes);
            if (!rules) return std::unexpected(rules.error());
            if (!self->mounted()) return std::unexpected(kGone);
            // A failed write has told the user already.
            if (!self->replaceAll(std::move(*rules))) return std::nullopt;
            return importedText(t);
        });
    const bool done = co_await run;
    co_return done;
}

// `payload` is taken by value because a coroutine keeps its own copy of such a parameter; a
// reference could dangle while the dialog waits for an answer.
QCoro::Task<bool> RulesNotifier::importRulesFromDeepLink(QString payload) {
    auto self = shared_from_this();
    // Fetched before the first wait, so the dialog and the error notice need no further `ref()`
    // call on a notifier that may be unmounted by then.
    auto& container = ref().container();
    auto loading = state::future(container, translationsProvider);
    const auto t = co_await loading;
    const auto& warning = t->dialogs().confirmation().importRouteRuleByDeepLinkWarning();
    auto dialogs = container.read(dialogServiceProvider);
    auto asking = dialogs->showConfirmation(warning.title(), warning.message());
    const bool confirmed = co_await asking;
    // The dialog can stay open for any length of time, so the notifier is tested again after it. A
    // refusal and a released list both end with false and no notice.
    if (!confirmed || !mounted()) co_return false;
    // `importRules` shows the success notice itself and a failed write has shown its own, which
    // leaves the unreadable payload to report here.
    const auto imported = importRules(payload);
    if (!imported) {
        logger().warning(QStringLiteral("error importing route rules from deep link"), imported.error());
        container.read(toastServiceProvider)->showErrorToast(t->common().msg().import_().failure());
        co_return false;
    }
    co_return *imported;
}

}  // namespace zarvo

/*
 * Moves text between the app and the clipboard or a JSON file, with one wrapper for texts, notices
 * and failures. Each operation hands its steps to `guarded` as a coroutine body that returns false
 * quietly, returns true after its success notice, or throws; the wrapper turns a throw into a
 * warning and an error notice. Imports with a plain step wrap it into an awaited one and pass it
 * on, so reading and checking exist once. The container is held by reference across waits and must
 * outlive the returned task.
 */
#include "core/exchange/exchange_operations.h"

#include "core/exchange/exchange_services.h"
#include "core/localization/translations_provider.h"
#include "core/notification/notice_services.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <stdexcept>

namespace zarvo::exchange {

namespace {

using namespace std::chrono_literals;

// A file of exactly this many bytes is still read; one byte more fails.
constexpr qint64 kMaxFileBytes = ZARVO_MAX_DOWNLOAD_BYTES;

std::runtime_error failure(const QString& text) { return std::runtime_error(text.toStdString()); }

// The step's text, or the error it yields thrown.
std::optional<QString> valueOf(const StepResult& result) {
    // The error is checked first because dereferencing an expected that holds an error is
    // undefined.
    if (!result) throw failure(result.error());
    return *result;
}

using Toasts = std::shared_ptr<ToastService>;
using Texts = std::shared_ptr<const Translations>;

// Runs `body` with the texts and the notices; whatever it throws is logged as `warning` and shown
// as the error notice `failureText` gives.
QCoro::Task<bool> guarded(state::Container& container, log::Logger logger, QString warning,
                          std::function<QString(const Translations&)> failureText,
                          std::function<QCoro::Task<bool>(Texts, Toasts)> body) {
    // Texts and toast service are fetched ahead of the try block because the handler needs both to
    // show its notice.
    auto loading = state::future(container, translationsProvider);
    const Texts t = co_await loading;
    auto toasts = container.read(toastServiceProvider);
    try {
        // A lambda coroutine reads its captures through the closure object, not from its own
        // frame. `body` is a by-value parameter and lives in this frame until the await is over,
        // which keeps those captures valid; taking it by reference would leave them dangling after
        // the first wait.
        auto running = body(t, toasts);
        const bool done = co_await running;
        co_return done;
    } catch (...) {
        // The exception's details go to the log alone; the user sees the general text for this
        // operation.
        logger.warning(warning, std::current_exception());
        toasts->showErrorToast(failureText(*t));
        co_return false;
    }
}

QString importFailure(const Translations& t) { return t.common().msg().import_().failure(); }

// Gives a finished result the shape of an awaited step. The parameter is by value, so the task
// owns it.
QCoro::Task<StepResult> ready(StepResult result) { co_return result; }

}  // namespace

// Not a coroutine itself: it returns the task of `guarded`, so whatever the body needs later is
// captured by value, the container excepted.
QCoro::Task<bool> toClipboard(state::Container& container, log::Logger logger, QString warning, std::function<StepResult()> make) {
    return guarded(container, std::move(logger), std::move(warning),
                   [](const Translations& t) { return t.common().msg().export_().clipboard().failure(); },
                   [&container, make](Texts t, Toasts toasts) -> QCoro::Task<bool> {
                       const auto& texts = t->common().msg().export_().clipboard();
                       const auto text = valueOf(make());
                       if (!text) co_return false;
                       // A refusal returns instead of throwing, which keeps it away from the
                       // handler in `guarded`.
                       if (!container.read(clipboardServiceProvider)->setText(*text)) {
                           toasts->showInfoToastFor(texts.contentTooLarge(), 5s);
                           co_return false;
                       }
                       toasts->showSuccessToast(texts.success());
                       co_return true;
                   });
}

QCoro::Task<bool> toFile(state::Container& container, log::Logger logger, QString warning,
                         std::function<QString(const Translations&)> title, QString suggestedName,
                         std::function<StepResult()> make) {
    return guarded(container, std::move(logger), std::move(warning),
                   [](const Translations& t) { return t.common().msg().export_().file().failure(); },
                   [&container, title, suggestedName, make](Texts t, Toasts toasts) -> QCoro::Task<bool> {
                       // The text is made before the dialog opens, so a failing or empty step
                       // never asks for a path, and the file holds the state from before the
                       // user's choice.
                       const auto text = valueOf(make());
                       if (!text) co_return false;
                       const QByteArray bytes = text->toUtf8();
                       auto picker = container.read(filePickerServiceProvider);
                       auto picking = picker->pickSaveFile(title(*t), suggestedName, QStringLiteral("json"));
                       const auto path = co_await picking;
                       // The cancelled case is tested first, as there is then no path to look at.
                       // Choosing "rules" or "rules.JSON" also ends here, with nothing written.
                       if (!path || !hasJsonExtension(*path)) co_return false;
                       if (auto written = writeFileAtomically(*path, bytes); !written) throw failure(written.error());
                       toasts->showSuccessToast(t->common().msg().export_().file().success());
                       co_return true;
                   });
}

QCoro::Task<bool> fromClipboard(state::Container& container, log::Logger logger, QString warning,
                                std::function<StepResult(const QString&, const Translations&)> import, WhenAbsent absent) {
    // The plain step has run to its end before `ready` is called, so neither reference is used
    // across a wait.
    return fromClipboardAwaited(
        container, std::move(logger), std::move(warning),
        [import](const QString& text, const Translations& t) { return ready(import(text, t)); }, absent);
}

QCoro::Task<bool> fromClipboardAwaited(state::Container& container, log::Logger logger, QString warning, AwaitedTextImport import,
                                       WhenAbsent absent) {
    return guarded(container, std::move(logger), std::move(warning), importFailure,
                   [&container, import, absent](Texts t, Toasts toasts) -> QCoro::Task<bool> {
                       const auto text = container.read(clipboardServiceProvider)->text();
                       // Only a missing text counts as absent. An empty string that is present
                       // goes on to the import step, which decides what to make of it.
                       if (!text && absent == WhenAbsent::fail) throw failure(QStringLiteral("the clipboard holds no text"));
                       if (!text) co_return false;
                       // `text` and `t` live in this coroutine's frame until the await below ends.
                       auto importing = import(*text, *t);
                       const auto notice = valueOf(co_await importing);
                       if (!notice) co_return false;
                       toasts->showSuccessToast(*notice);
                       co_return true;
                   });
}

QCoro::Task<bool> fromFile(state::Container& container, log::Logger logger, QString warning,
                           std::function<QString(const Translations&)> title,
                           std::function<StepResult(const QByteArray&, const Translations&)> import, WhenAbsent absent) {
    return fromFileAwaited(
        container, std::move(logger), std::move(warning), std::move(title),
        [import](const QByteArray& bytes, const Translations& t) { return ready(import(bytes, t)); }, absent);
}

QCoro::Task<bool> fromFileAwaited(state::Container& container, log::Logger logger, QString warning,
                                  std::function<QString(const Translations&)> title, AwaitedFileImport import, WhenAbsent absent) {
    return guarded(container, std::move(logger), std::move(warning), importFailure,
                   [&container, title, import, absent](Texts t, Toasts toasts) -> QCoro::Task<bool> {
                       auto picker = container.read(filePickerServiceProvider);
                       auto picking = picker->pickOpenFile(title(*t), QStringLiteral("json"));
                       const auto path = co_await picking;
                       if (!path) co_return false;
                       // Tested apart from opening, because only a missing file follows `absent`;
                       // a file that exists but cannot be opened fails in both modes.
                       if (!QFileInfo::exists(*path)) {
                           if (absent == WhenAbsent::fail) throw failure(QStringLiteral("File does not exist: path = ") + *path);
                           co_return false;
                       }
                       QFile file(*path);
                       if (!file.open(QIODevice::ReadOnly)) throw failure(file.errorString());
                       // A document from a file is held to the size of the largest download.
                       if (file.size() > kMaxFileBytes)
                           throw failure(QStringLiteral("the file is larger than the limit of %1 bytes").arg(kMaxFileBytes));
                       // The bytes are a temporary that is gone when this statement ends, while
                       // the step may still be waiting. That is why a step must copy what it needs
                       // before its first suspension.
                       auto importing = import(file.readAll(), *t);
                       const auto notice = valueOf(co_await importing);
                       if (!notice) co_return false;
                       toasts->showSuccessToast(*notice);
                       co_return true;
                   });
}

}  // namespace zarvo::exchange

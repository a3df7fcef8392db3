#pragma once

// The shared steps of the exports and imports of options and rules: each yields whether it was
// done, tells the user through a notice (success 3 s, error 5 s) and catches every failure, which
// it logs as a warning under the caller's logger with the caller's message.

#include "core/localization/translations.h"
#include "core/logger/logger.h"
#include "core/state/container.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <optional>

namespace zarvo::exchange {

// What an export or import step says: a text (the export's content, or the import's success
// notice), none for "nothing to do, no notice", or the error.
using StepResult = std::expected<std::optional<QString>, QString>;

// Puts the text `make` gives on the clipboard. A clipboard that refuses it gets the information
// notice that the content is too large (5 s), nothing logged.
QCoro::Task<bool> toClipboard(state::Container& container, log::Logger logger, QString warning,
                              std::function<StepResult()> make);
// Writes the text `make` gives to a path the user chooses, which must end in ".json" (else false,
// no notice); missing folders are created, the write is atomic.
QCoro::Task<bool> toFile(state::Container& container, log::Logger logger, QString warning,
                         std::function<QString(const Translations&)> title, QString suggestedName,
                         std::function<StepResult()> make);
// What an import does when there is nothing to read: give false quietly, or fail (logged, with the
// error notice). A cancelled file dialog is always quiet.
enum class WhenAbsent { quiet, fail };

// Import steps whose work is awaited (a write off the event loop), given the clipboard's text or
// the file's bytes. A step takes what it needs of its arguments before it first waits.
using AwaitedTextImport = std::function<QCoro::Task<StepResult>(const QString&, const Translations&)>;
using AwaitedFileImport = std::function<QCoro::Task<StepResult>(const QByteArray&, const Translations&)>;

// Hands the clipboard's text to `import` (no text: see `absent`).
QCoro::Task<bool> fromClipboard(state::Container& container, log::Logger logger, QString warning,
                                std::function<StepResult(const QString&, const Translations&)> import,
                                WhenAbsent absent = WhenAbsent::quiet);
// The same with an awaited step.
QCoro::Task<bool> fromClipboardAwaited(state::Container& container, log::Logger logger, QString warning, AwaitedTextImport import,
                                       WhenAbsent absent = WhenAbsent::quiet);
// Hands the bytes of an existing ".json" file the user chooses to `import` (a file larger than the
// download limit fails before it is read; a chosen path where no file exists: see `absent`).
QCoro::Task<bool> fromFile(state::Container& container, log::Logger logger, QString warning,
                           std::function<QString(const Translations&)> title,
                           std::function<StepResult(const QByteArray&, const Translations&)> import,
                           WhenAbsent absent = WhenAbsent::quiet);
// The same with an awaited step.
QCoro::Task<bool> fromFileAwaited(state::Container& container, log::Logger logger, QString warning,
                                  std::function<QString(const Translations&)> title, AwaitedFileImport import,
                                  WhenAbsent absent = WhenAbsent::quiet);

}  // namespace zarvo::exchange

#pragma once

// What exports and imports use of the platform: the clipboard's plain text and the file pickers.
// The foundation declares them; the clipboard entry defaults to the system clipboard, the file
// pickers are bound by the shell to the toolkit's dialogs (ui/file_pickers.h), tests use the
// fakes of recording_exchange.h.

#include "core/state/providers.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <expected>
#include <memory>
#include <optional>

namespace zarvo {

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    // The clipboard's plain text; none when it holds no text.
    virtual std::optional<QString> text() = 0;
    // Puts `text` on the clipboard; the error when the platform refuses it.
    virtual std::expected<void, QString> setText(const QString& text) = 0;
};

class FilePickerService {
public:
    virtual ~FilePickerService() = default;
    // The path chosen to save to, offering files of `extension` ("json"); none when cancelled.
    virtual QCoro::Task<std::optional<QString>> pickSaveFile(QString title, QString suggestedName, QString extension) = 0;
    // One existing file of `extension` chosen to open (several extensions separated by blanks:
    // "txt json"); none when cancelled.
    virtual QCoro::Task<std::optional<QString>> pickOpenFile(QString title, QString extension) = 0;
};

// The system clipboard unless overridden.
extern const state::Provider<std::shared_ptr<ClipboardService>> clipboardServiceProvider;
// Must be overridden (the shell: the toolkit's file dialogs; tests: a fake).
extern const state::Provider<std::shared_ptr<FilePickerService>> filePickerServiceProvider;

// Whether `path`'s extension (from the last dot of its file name) is exactly ".json".
bool hasJsonExtension(const QString& path);
// Writes `bytes` to `path` whole and atomically, creating missing folders. The file is readable
// and writable by its owner alone from its first byte on (also when it replaces a file open to others).
std::expected<void, QString> writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace zarvo

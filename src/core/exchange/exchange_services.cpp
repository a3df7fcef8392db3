/*
 * Gives exports and imports their access to the system clipboard and to files on disk. The
 * services come from kept-alive providers; the clipboard has a working default, while reading the
 * file picker's throws until it is overridden.
 */
#include "core/exchange/exchange_services.h"

#include "core/directories/owner_only.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QSaveFile>

#include <stdexcept>

namespace zarvo {

namespace {

// Keeps no state: the clipboard is looked up on each call, and a missing one becomes an empty
// result or an error.
class SystemClipboard final : public ClipboardService {
public:
    std::optional<QString> text() override {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard == nullptr) return std::nullopt;
        const QMimeData* data = clipboard->mimeData();
        // Content without a text form, such as a bare image, counts as no text.
        if (data == nullptr || !data->hasText()) return std::nullopt;
        return data->text();
    }
    std::expected<void, QString> setText(const QString& text) override {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard == nullptr) return std::unexpected(QStringLiteral("no clipboard"));
        clipboard->setText(text);
        return {};
    }
};

}  // namespace

const state::Provider<std::shared_ptr<ClipboardService>> clipboardServiceProvider(
    QStringLiteral("clipboardServiceProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) -> std::shared_ptr<ClipboardService> { return std::make_shared<SystemClipboard>(); });

const state::Provider<std::shared_ptr<FilePickerService>> filePickerServiceProvider(
    QStringLiteral("filePickerServiceProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) -> std::shared_ptr<FilePickerService> { throw std::logic_error("override filePickerServiceProvider"); });

// Only the last component counts: "a.b.json" passes, while "x.json/rules" has the name "rules"
// without a dot and does not.
bool hasJsonExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const auto dot = name.lastIndexOf(u'.');
    return dot >= 0 && name.mid(dot) == QStringLiteral(".json");
}

std::expected<void, QString> writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) return std::unexpected(QStringLiteral("cannot create the folder ") + folder);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return std::unexpected(file.errorString());
    // Comes after `open`, when the temporary file exists, and before the first write, so no
    // content is ever stored under wider permissions.
    if (!file.setPermissions(owner_only::kFile)) {
        file.cancelWriting();
        return std::unexpected(QStringLiteral("cannot restrict the file to its owner"));
    }
    // A short write, say 100 of 4096 bytes, returns without a commit; QSaveFile then discards its
    // temporary file and the old target stays.
    if (file.write(bytes) != bytes.size()) return std::unexpected(file.errorString());
    if (!file.commit()) return std::unexpected(file.errorString());
    return {};
}

}  // namespace zarvo

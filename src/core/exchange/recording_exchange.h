#pragma once

// Test doubles of the clipboard and the file pickers.

#include "core/exchange/exchange_services.h"

#include <QStringList>

namespace zarvo {

class FakeClipboard final : public ClipboardService {
public:
    std::optional<QString> content;
    bool refuse = false;

    std::optional<QString> text() override { return content; }
    std::expected<void, QString> setText(const QString& text) override {
        if (refuse) return std::unexpected(QStringLiteral("the clipboard refused the data"));
        content = text;
        return {};
    }
};

// Answers each pick with the next scripted path (none: cancelled) and records the requests.
class ScriptedFilePicker final : public FilePickerService {
public:
    std::optional<QString> savePath;
    std::optional<QString> openPath;
    QStringList requests;

    QCoro::Task<std::optional<QString>> pickSaveFile(QString, QString suggestedName, QString extension) override {
        requests << QStringLiteral("save ") + suggestedName + QStringLiteral(" .") + extension;
        std::optional<QString> path = savePath;  // a copy: co_return would move the member out
        co_return path;
    }
    QCoro::Task<std::optional<QString>> pickOpenFile(QString, QString extension) override {
        requests << QStringLiteral("open .") + extension;
        std::optional<QString> path = openPath;
        co_return path;
    }
};

}  // namespace zarvo

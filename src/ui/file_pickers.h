#pragma once

// The file pickers of exports and imports as the toolkit's file dialogs.

#include "core/exchange/exchange_services.h"

namespace zarvo::ui {

class DialogFilePicker final : public FilePickerService {
public:
    QCoro::Task<std::optional<QString>> pickSaveFile(QString title, QString suggestedName, QString extension) override;
    QCoro::Task<std::optional<QString>> pickOpenFile(QString title, QString extension) override;
};

}  // namespace zarvo::ui

/*
 * Declares a dialog with a single text field, where each way of confirming passes through one
 * private validating step.
 */
#pragma once

// A setting's text; closes with the trimmed text once it is valid.

#include "core/localization/translations.h"
#include "ui/overlay/dialog_frame.h"

#include <QString>

#include <functional>
#include <optional>

namespace zarvo {
class CustomTextFormField;
}

namespace zarvo::ui {

class SettingTextDialog final : public DialogFrame {
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(QString)>;
    SettingTextDialog(QString title, QString text, Validator validator, const Translations& texts,
                      QWidget* parent = nullptr);

    CustomTextFormField* field() const { return _field; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Leaves the dialog open while the field reports an error.
    void submit();

    // Created in the constructor with this dialog as its Qt parent, which deletes it.
    CustomTextFormField* _field = nullptr;
};

}  // namespace zarvo::ui

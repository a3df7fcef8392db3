/*
 * Wraps one validated form field in a dialog. The OK button and Enter in the field both lead to
 * the same submit step, which asks the field to validate itself and closes only when no error
 * comes back.
 */
#include "ui/overlay/setting_text_dialog.h"

#include "ui/custom_text_form_field.h"
#include "ui/overlay/dialog_parts.h"
#include "ui/overlay/setting_dialog_parts.h"
#include "ui/overlay/setting_dialog_values.h"

#include <QKeyEvent>
#include <QPushButton>

namespace zarvo::ui {

using namespace setting_dialog_parts;
using dialog_parts::kMaxWidth;
using dialog_parts::kMinWidth;

SettingTextDialog::SettingTextDialog(QString title, QString text, Validator validator, const Translations& texts,
                                     QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("settingTextDialog"));
    const QString emptyMessage = texts.pages().settings().routing().routeRule().rule().canNotBeEmpty();
    // The empty-text message is looked up beforehand and captured by value, so the validator does
    // not depend on texts outliving the constructor.
    _field = new CustomTextFormField(
        {.initialValue = std::move(text),
         .label = std::move(title),
         .validator = [validator = std::move(validator), emptyMessage](const QString& value) {
             return settingTextError(value, validator, emptyMessage);
         }},
        this);
    setBody(_field, kMinWidth, kMaxWidth);
    setFocusProxy(_field->editor());
    _field->editor()->installEventFilter(this);
    addKeyButton(this, QStringLiteral("common.cancel"), texts.common().cancel(), [this] { dismiss(); });
    addKeyButton(this, QStringLiteral("common.ok"), texts.common().ok(), [this] { submit(); })
        ->setObjectName(QStringLiteral("okButton"));
}

void SettingTextDialog::submit() {
    // A result that tests true is an error, so the dialog stays open.
    if (_field->validate()) return;
    // Trimming happens only on the way out: "  a b " closes as "a b", while the field keeps what
    // was typed.
    closeWith(_field->text().trimmed());
}

bool SettingTextDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _field->editor() && event->type() == QEvent::KeyPress &&
        isEnterKey(static_cast<QKeyEvent*>(event)->key())) {
        submit();
        return true;
    }
    return DialogFrame::eventFilter(watched, event);
}

}  // namespace zarvo::ui

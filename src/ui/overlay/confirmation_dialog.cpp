/*
 * Asks a yes-or-no question and hands the answer to the waiting caller. Each button closes the
 * panel with a bool, which comes back through show<bool> as an optional.
 */
#include "ui/overlay/confirmation_dialog.h"

#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/dialog_parts.h"

#include <QLabel>
#include <QPushButton>

namespace zarvo::ui {

using namespace dialog_parts;

ConfirmationDialog::ConfirmationDialog(const QString& title, const QString& message, std::optional<QString> positiveBtnTxt,
                                       const Translations& texts, QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("confirmationDialog"));
    setTitle(title);
    setBody(plainLabel(message, QStringLiteral("confirmationMessage")), kMinWidth, kMaxWidth, true);
    // Added first, so that the positive button is the last one and therefore what Enter presses by
    // default.
    addButton(text(texts, u"common.cancel", "Cancel"), [this] { closeWith(false); })->setObjectName(QStringLiteral("cancel"));
    addButton(positiveBtnTxt.value_or(text(texts, u"common.ok", "OK")), [this] { closeWith(true); })
        ->setObjectName(QStringLiteral("positive"));
}

QCoro::Task<bool> DialogNotifier::showConfirmation(QString title, QString message, std::optional<QString> positiveBtnTxt) {
    auto shown = show<bool>(new ConfirmationDialog(title, message, std::move(positiveBtnTxt), *texts()));
    const std::optional<bool> answer = co_await shown;
    // No value, as when the dialog is dismissed without an answer, counts as a refusal.
    co_return answer.value_or(false);
}

}  // namespace zarvo::ui

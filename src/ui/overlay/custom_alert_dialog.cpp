/*
 * Shows a message that only needs acknowledging. Both notifier operations build the dialog, await
 * its closing through showPanel and drop the result, since there is no answer to read.
 */
#include "ui/overlay/custom_alert_dialog.h"

#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/dialog_parts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zarvo::ui {

using namespace dialog_parts;

CustomAlertDialog::CustomAlertDialog(std::optional<QString> title, const QString& message, const Translations& texts,
                                     QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("customAlertDialog"));
    // A missing title becomes an empty one, which the frame hides.
    setTitle(title.value_or(QString()));
    _message = plainLabel(message, QStringLiteral("alertMessage"));
    _message->setLayoutDirection(Qt::LeftToRight);
    // AlignAbsolute keeps the left alignment from being mirrored in a right-to-left interface.
    _message->setAlignment(Qt::AlignLeft | Qt::AlignTop | Qt::AlignAbsolute);
    auto* body = new QWidget();
    body->setLayoutDirection(Qt::LeftToRight);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_message);
    // Equal bounds fix the body's width, so the dialog does not grow or shrink with the message.
    setBody(body, kAlertWidth, kAlertWidth, true);
    addButton(text(texts, u"common.ok", "OK"), [this] { dismiss(); })->setObjectName(QStringLiteral("ok"));
}

CustomAlertDialog* CustomAlertDialog::fromErr(const ErrorPair& pair, const Translations& texts) {
    // Without a message the type is the only text there is, so it moves from the title to the
    // body.
    if (pair.message) return new CustomAlertDialog(pair.type, *pair.message, texts);
    return new CustomAlertDialog(std::nullopt, pair.type, texts);
}

QCoro::Task<> DialogNotifier::showCustomAlertFromErr(ErrorPair pair) {
    auto shown = showPanel(CustomAlertDialog::fromErr(pair, *texts()));
    co_await shown;
}

QCoro::Task<> DialogNotifier::showCustomAlert(std::optional<QString> title, QString message) {
    auto shown = showPanel(new CustomAlertDialog(std::move(title), message, *texts()));
    co_await shown;
}

}  // namespace zarvo::ui

/*
 * Shows a message with a single button to close it. DialogNotifier builds the dialog, passes it to
 * showPanel and resumes its caller after the closing, with no answer to read.
 */
#include "ui/overlay/ok_dialog.h"

#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/dialog_parts.h"

#include <QLabel>
#include <QPushButton>

namespace zarvo::ui {

using namespace dialog_parts;

OkDialog::OkDialog(const QString& title, const QString& message, const Translations& texts, QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("okDialog"));
    setTitle(title);
    setBody(plainLabel(message, QStringLiteral("okMessage")), kMinWidth, kMaxWidth, true);
    addButton(text(texts, u"common.ok", "OK"), [this] { dismiss(); })->setObjectName(QStringLiteral("ok"));
}

QCoro::Task<> DialogNotifier::showOk(QString title, QString message) {
    auto shown = showPanel(new OkDialog(title, message, *texts()));
    co_await shown;
}

}  // namespace zarvo::ui

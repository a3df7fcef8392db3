/*
 * Asks whether to exit or hide and brings the answer back to the caller. The dialog can close with
 * a single value only, so the constructor packs action and tick into a two-element list and
 * showWindowClosing unpacks it; both sides must keep the same order and types.
 */
#include "ui/overlay/window_closing_dialog.h"

#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/dialog_parts.h"
#include "ui/texts.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace zarvo::ui {

namespace {
using dialog_parts::kMaxWidth;
using dialog_parts::kMinWidth;
}  // namespace

WindowClosingDialog::WindowClosingDialog(const Translations& texts, QWidget* parent) : DialogFrame(parent) {
    setObjectName(QStringLiteral("windowClosingDialog"));
    setTitle(textAt(texts, u"dialogs.windowClosing.alertMessage", QStringLiteral("Hide or exit the application?")));
    auto* remember = new QCheckBox(textAt(texts, u"dialogs.windowClosing.remember", QStringLiteral("Remember my choice")));
    remember->setObjectName(QStringLiteral("remember"));
    remember->setProperty("role", QStringLiteral("bodyLarge"));
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(remember);
    setBody(body, kMinWidth, kMaxWidth, false);
    // The box is read when a button is pressed, so its latest state counts. "Hide" with a ticked
    // box closes with {int(ActionsAtClosing::hide), true}.
    const auto answer = [this, remember](ActionsAtClosing action) {
        closeWith(QVariant::fromValue(QVariantList{int(action), remember->isChecked()}));
    };
    addButton(textAt(texts, u"common.close", QStringLiteral("Close")), [answer] { answer(ActionsAtClosing::exit); })
        ->setObjectName(QStringLiteral("close"));
    auto* hide = addButton(textAt(texts, u"common.hide", QStringLiteral("Hide")), [answer] { answer(ActionsAtClosing::hide); });
    hide->setObjectName(QStringLiteral("hide"));
    // The primary action: drawn filled (the plain button style) instead of as a text button.
    hide->setProperty("role", QVariant());
    hide->setDefault(true);
}

QCoro::Task<std::optional<WindowClosingChoice>> DialogNotifier::showWindowClosing() {
    auto shown = showPanel(new WindowClosingDialog(*texts()));
    const std::optional<QVariant> answer = co_await shown;
    // Without an answer nothing is chosen, and the caller can tell this from both exit and hide.
    if (!answer) co_return std::nullopt;
    const QVariantList parts = answer->toList();
    // Both elements are indexed below, so a value of another shape, which toList() turns into an
    // empty list, must stop here.
    if (parts.size() != 2) co_return std::nullopt;
    co_return WindowClosingChoice{static_cast<ActionsAtClosing>(parts[0].toInt()), parts[1].toBool()};
}

}  // namespace zarvo::ui

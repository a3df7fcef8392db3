/*
 * Lets the user pick one closing action from radio buttons. Each button closes the dialog with its
 * action as an int, and DialogNotifier::showActionAtClosing() awaits that int and casts it back to
 * the enum.
 */
#include "ui/overlay/actions_at_closing_dialog.h"

#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/dialog_parts.h"
#include "ui/texts.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace zarvo::ui {

namespace {
using dialog_parts::kMaxWidth;
using dialog_parts::kMinWidth;
}  // namespace

ActionsAtClosingDialog::ActionsAtClosingDialog(ActionsAtClosing selected, const Translations& texts, QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("actionsAtClosingDialog"));
    setTitle(textAt(texts, u"pages.settings.general.actionAtClosing", QStringLiteral("Action at closing")));
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // The key itself is passed as the fallback text. `texts` is held by reference, so the lookup
    // must not be kept past it.
    const TextLookup lookup = [&texts](const QString& key) { return textAt(texts, key, key); };
    for (const ActionsAtClosing action : EnumInfo<ActionsAtClosing>::values) {
        auto* choice = new QRadioButton(present(action, lookup));
        choice->setObjectName(QStringLiteral("action.") + EnumInfo<ActionsAtClosing>::name(action));
        choice->setChecked(action == selected);
        // clicked, unlike toggled, is not raised by the setChecked() above, yet it is raised for a
        // press on the already marked choice, which closes the dialog too.
        connect(choice, &QRadioButton::clicked, this, [this, action] { closeWith(QVariant::fromValue(int(action))); });
        column->addWidget(choice);
    }
    setBody(body, kMinWidth, kMaxWidth, true);
}

QCoro::Task<std::optional<ActionsAtClosing>> DialogNotifier::showActionAtClosing(ActionsAtClosing current) {
    auto shown = show<int>(new ActionsAtClosingDialog(current, *texts()));
    const std::optional<int> chosen = co_await shown;
    // No value means the dialog ended without a choice.
    if (!chosen) co_return std::nullopt;
    co_return static_cast<ActionsAtClosing>(*chosen);
}

}  // namespace zarvo::ui

#include "ui/overlay/app_dialogs.h"

#include "ui/overlay/dialog_notifier.h"
#include "ui/texts.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zarvo::ui {

namespace {
constexpr int kMinWidth = 280;
constexpr int kMaxWidth = 560;

QLabel* plainLabel(const QString& value) {
    auto* label = new QLabel(value);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}
}  // namespace

NewVersionDialog::NewVersionDialog(const QString& currentVersion, const QString& newVersion, const Translations& texts,
                                   QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("newVersionDialog"));
    setTitle(textAt(texts, u"dialogs.newVersion.title", QStringLiteral("Update available")));
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(plainLabel(textAt(texts, u"dialogs.newVersion.currentVersion") + currentVersion));
    column->addWidget(plainLabel(textAt(texts, u"dialogs.newVersion.newVersion") + newVersion));
    setBody(body, kMinWidth, kMaxWidth, true);
    addButton(textAt(texts, u"common.ok", QStringLiteral("OK")), [this] { dismiss(); })->setObjectName(QStringLiteral("ok"));
}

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

ActionsAtClosingDialog::ActionsAtClosingDialog(ActionsAtClosing selected, const Translations& texts, QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("actionsAtClosingDialog"));
    setTitle(textAt(texts, u"pages.settings.general.actionAtClosing", QStringLiteral("Action at closing")));
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    const TextLookup lookup = [&texts](const QString& key) { return textAt(texts, key, key); };
    for (const ActionsAtClosing action : EnumInfo<ActionsAtClosing>::values) {
        auto* choice = new QRadioButton(present(action, lookup));
        choice->setObjectName(QStringLiteral("action.") + EnumInfo<ActionsAtClosing>::name(action));
        choice->setChecked(action == selected);
        connect(choice, &QRadioButton::clicked, this, [this, action] { closeWith(QVariant::fromValue(int(action))); });
        column->addWidget(choice);
    }
    setBody(body, kMinWidth, kMaxWidth, true);
}

QCoro::Task<> DialogNotifier::showNewVersion(QString currentVersion, QString newVersion) {
    auto shown = showPanel(new NewVersionDialog(currentVersion, newVersion, *texts()));
    co_await shown;
}

QCoro::Task<std::optional<WindowClosingChoice>> DialogNotifier::showWindowClosing() {
    auto shown = showPanel(new WindowClosingDialog(*texts()));
    const std::optional<QVariant> answer = co_await shown;
    if (!answer) co_return std::nullopt;
    const QVariantList parts = answer->toList();
    if (parts.size() != 2) co_return std::nullopt;
    co_return WindowClosingChoice{static_cast<ActionsAtClosing>(parts[0].toInt()), parts[1].toBool()};
}

QCoro::Task<std::optional<ActionsAtClosing>> DialogNotifier::showActionAtClosing(ActionsAtClosing current) {
    auto shown = show<int>(new ActionsAtClosingDialog(current, *texts()));
    const std::optional<int> chosen = co_await shown;
    if (!chosen) co_return std::nullopt;
    co_return static_cast<ActionsAtClosing>(*chosen);
}

}  // namespace zarvo::ui

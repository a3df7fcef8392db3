/*
 * Builds the update notice and the two dialogs about closing the window, together with the
 * DialogNotifier coroutines that open them. Each coroutine creates its dialog, hands it to the
 * notifier and awaits its end. Answers travel back as a QVariant given to closeWith(): an int for
 * the closing action, or a list of action and remember flag, so the packing in a dialog and the
 * unpacking in its coroutine must change together. The update notice returns no answer and acts
 * through a callback.
 */
#include "ui/overlay/app_dialogs.h"

#include "ui/overlay/dialog_notifier.h"
#include "ui/texts.h"
#include "core/app_info/app_addresses.h"
#include "core/logger/logger.h"
#include "utils/detached_task.h"
#include "utils/uri_utils.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zarvo::ui {

namespace {
constexpr int kMinWidth = 280;
constexpr int kMaxWidth = 560;

const log::Logger& dialogLogger() {
    // A function-local static: the logger is built at the first call, not at program start.
    static const log::Logger logger(QStringLiteral("NewVersionDialog"), log::Category::presentation);
    return logger;
}

QLabel* plainLabel(const QString& value) {
    auto* label = new QLabel(value);
    // Plain text keeps Qt from guessing a format and reading markup in the value.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}
}  // namespace

NewVersionDialog::NewVersionDialog(const QString& currentVersion, const QString& newVersion, const Translations& texts,
                                   std::function<void()> openRelease, QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("newVersionDialog"));
    setTitle(texts.dialogs().newVersion().title());
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* message = plainLabel(texts.dialogs().newVersion().msg());
    message->setObjectName(QStringLiteral("message"));
    column->addWidget(message);
    column->addSpacing(8);
    // A line of a caption in the small body style and a value in the medium label style.
    const auto line = [&](const char* name, const QString& caption, const QString& value) {
        auto* row = new QHBoxLayout();
        row->setSpacing(0);
        auto* captionLabel = new QLabel(caption);
        captionLabel->setTextFormat(Qt::PlainText);
        captionLabel->setProperty("role", QStringLiteral("bodySmall"));
        auto* valueLabel = new QLabel(value);
        valueLabel->setTextFormat(Qt::PlainText);
        valueLabel->setObjectName(QString::fromLatin1(name));
        valueLabel->setProperty("role", QStringLiteral("labelMedium"));
        row->addWidget(captionLabel);
        row->addWidget(valueLabel);
        // The stretch takes the spare width, so the value stays next to its caption.
        row->addStretch(1);
        column->addLayout(row);
    };
    line("currentVersion", texts.dialogs().newVersion().currentVersion(), currentVersion);
    line("newVersion", texts.dialogs().newVersion().newVersion(), newVersion);
    setBody(body, kMinWidth, kMaxWidth, true);
    addButton(texts.common().later(), [this] { dismiss(); })->setObjectName(QStringLiteral("later"));
    // openRelease may run more than once, since each press calls it while the notice stays up.
    addButton(texts.dialogs().newVersion().updateNow(), [openRelease] {
        if (openRelease) openRelease();
    })->setObjectName(QStringLiteral("updateNow"));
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
    // The box is read when a button is pressed, not when the dialog is built. "Hide" with the box
    // ticked gives the list {int(hide), true}; showWindowClosing() relies on this order and
    // length.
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
    // Labels are resolved while the dialog is built, with the key as fallback text, so the lookup
    // is not needed after the constructor.
    const TextLookup lookup = [&texts](const QString& key) { return textAt(texts, key, key); };
    for (const ActionsAtClosing action : EnumInfo<ActionsAtClosing>::values) {
        auto* choice = new QRadioButton(present(action, lookup));
        choice->setObjectName(QStringLiteral("action.") + EnumInfo<ActionsAtClosing>::name(action));
        choice->setChecked(action == selected);
        // The handler is on clicked, so marking the current action with setChecked() does not
        // close the dialog, while pressing that marked action does.
        connect(choice, &QRadioButton::clicked, this, [this, action] { closeWith(QVariant::fromValue(int(action))); });
        column->addWidget(choice);
    }
    setBody(body, kMinWidth, kMaxWidth, true);
}

QCoro::Task<> DialogNotifier::showNewVersion(QString currentVersion, QString newVersion, QUrl releasePage) {
    const AppAddresses addresses = _container.read(appAddressesProvider);
    // Both values are captured by copy, so the handler does not depend on this coroutine's locals.
    const auto openRelease = [addresses, releasePage] {
        // The page comes from the release list: only a page of the repository's host is opened.
        if (!addresses.isTrustedDownloadedLink(releasePage)) {
            // A refused page ends the press here: the address is logged in redacted form and the
            // dialog stays open.
            dialogLogger().warning(QStringLiteral("not opening a release page off the repository's host: [") +
                                   UriUtils::redactForLog(releasePage) + QLatin1Char(']'));
            return;
        }
        // A button handler cannot await, so the launch task is detached and its outcome is not
        // used here.
        startDetached(UriUtils::tryLaunch(releasePage));
    };
    auto shown = showPanel(new NewVersionDialog(currentVersion, newVersion, *texts(), openRelease));
    co_await shown;
}

QCoro::Task<std::optional<WindowClosingChoice>> DialogNotifier::showWindowClosing() {
    auto shown = showPanel(new WindowClosingDialog(*texts()));
    const std::optional<QVariant> answer = co_await shown;
    // The dialog ended without either button: the empty result is distinct from an answer of hide.
    if (!answer) co_return std::nullopt;
    const QVariantList parts = answer->toList();
    // toList() gives an empty list for a value it cannot convert, so this check also guards the
    // two reads by index below.
    if (parts.size() != 2) co_return std::nullopt;
    co_return WindowClosingChoice{static_cast<ActionsAtClosing>(parts[0].toInt()), parts[1].toBool()};
}

QCoro::Task<std::optional<ActionsAtClosing>> DialogNotifier::showActionAtClosing(ActionsAtClosing current) {
    // The dialog stores the action as an int, so the type given to show must stay int to match.
    auto shown = show<int>(new ActionsAtClosingDialog(current, *texts()));
    const std::optional<int> chosen = co_await shown;
    if (!chosen) co_return std::nullopt;
    co_return static_cast<ActionsAtClosing>(*chosen);
}

}  // namespace zarvo::ui

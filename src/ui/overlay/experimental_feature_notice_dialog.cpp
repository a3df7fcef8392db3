/*
 * Asks whether to go on connecting while experimental features are in use. DialogNotifier first
 * decides whether to ask at all, then ties the dialog's callbacks to the container and the
 * navigation key, and waits for the answer. The dialog itself knows only its Actions and reports
 * the choice through closeWith. True means go on, so the paths that skip the dialog return true as
 * well.
 */
#include "ui/overlay/experimental_feature_notice_dialog.h"

#include "core/preferences/preferences_notifier.h"
#include "core/state/container.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/dialog_parts.h"
#include "ui/overlay/toolkit_labels.h"
#include "ui/theme/icons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zarvo::ui {

using namespace dialog_parts;

ExperimentalFeatureNoticeDialog::ExperimentalFeatureNoticeDialog(const Translations& texts, Actions actions, QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("experimentalFeatureNoticeDialog"));
    setTitle(text(texts, u"dialogs.experimentalNotice.title", "Experimental features in use"));
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(plainLabel(text(texts, u"dialogs.experimentalNotice.msg", ""), QStringLiteral("experimentalMessage")));

    _disable = new QCheckBox(text(texts, u"dialogs.experimentalNotice.disable", "Don't show again"));
    _disable->setObjectName(QStringLiteral("disableNotice"));
    setLiveIcon(_disable, {QStringLiteral("do_not_disturb_on"), {}, QPalette::WindowText, 20});
    _disable->setChecked(actions.disabled);
    // Connected after setChecked, so giving the box its first state does not write the preference
    // back. The callback is copied because `actions` ends with the constructor.
    connect(_disable, &QCheckBox::stateChanged, this, [set = actions.setDisabled](int state) {
        // A partly checked box counts as not checked.
        if (set) set(state == Qt::Checked);
    });
    column->addWidget(_disable);

    auto* settings = new QPushButton(text(texts, u"pages.settings.title", "Settings"));
    setLiveIcon(settings, {QStringLiteral("settings"), {}, QPalette::WindowText, 20});
    settings->setObjectName(QStringLiteral("openSettings"));
    settings->setProperty("role", QStringLiteral("tile"));
    // The arrow is a child label laid over the button, which draws its own icon and text; the
    // stretch pushes the arrow to the far end.
    auto* arrow = new QLabel(settings);
    setLiveIcon(arrow, {QStringLiteral("arrow_forward"), QStringLiteral("arrow_back"), QPalette::WindowText, 20});
    auto* settingsRow = new QHBoxLayout(settings);
    settingsRow->setContentsMargins(12, 0, 12, 0);
    settingsRow->addStretch(1);
    settingsRow->addWidget(arrow);
    connect(settings, &QPushButton::clicked, this, [this, open = actions.openSettings] {
        // The dialog is closed with false before the navigation starts, so leaving for the
        // settings never counts as a confirmation.
        closeWith(false);
        if (open) open();
    });
    column->addWidget(settings);
    setBody(body, kAlertWidth, kAlertWidth, true);

    addButton(toolkitCancelLabel(), [this] { closeWith(false); })->setObjectName(QStringLiteral("cancel"));
    addButton(text(texts, u"connection.connect", "Connect"), [this] { closeWith(true); })->setObjectName(QStringLiteral("connect"));
}

QCoro::Task<bool> DialogNotifier::showExperimentalFeatureNotice() {
    // A check that was never set counts as no experimental features, and nothing is asked.
    const bool present = _hasExperimentalFeatures && _hasExperimentalFeatures();
    if (!present) co_return true;
    if (_container.read(disableExperimentalFeatureNoticeProvider)) co_return true;
    ExperimentalFeatureNoticeDialog::Actions actions;
    // A stored true has already returned above, so the box starts unticked.
    actions.disabled = false;
    state::Container* container = &_container;
    actions.setDisabled = [container](bool value) {
        container->notifier(disableExperimentalFeatureNoticeProvider)->update(value);
    };
    // The callback shares ownership of the key and looks at `goNamed` only when clicked, so a
    // route function set after the dialog opened is still used.
    const std::shared_ptr<RootNavKey> key = _container.read(rootNavKeyProvider);
    actions.openSettings = [key] {
        if (key->goNamed) key->goNamed(QStringLiteral("settings"));
    };
    // The dialog watches its preference while it is open.
    auto* dialog = new ExperimentalFeatureNoticeDialog(*texts(), std::move(actions));
    auto keepAlive = _container.listen(disableExperimentalFeatureNoticeProvider, [](const auto&, const auto&) {});
    auto shown = show<bool>(dialog);
    const std::optional<bool> answer = co_await shown;
    // A dialog that closes without a value, for example because its layer was destroyed, counts as
    // a refusal.
    co_return answer.value_or(false);
}

// False by default, so the notice keeps appearing until the box is ticked.
const PreferenceProvider<bool> disableExperimentalFeatureNoticeProvider =
    PreferencesNotifier<bool>::createAutoDispose(QStringLiteral("disable_experimental_feature_notice"), false);

}  // namespace zarvo::ui

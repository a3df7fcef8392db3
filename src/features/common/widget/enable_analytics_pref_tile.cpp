/*
 * A settings row whose switch mirrors the analytics controller instead of being toggled directly.
 * A click starts flip(), which asks the controller for the opposite state; the observer sets the
 * switch when the controller reports a value. The texts come separately, through watchTexts(),
 * which ends in refresh().
 */
#include "features/common/widget/enable_analytics_pref_tile.h"

#include "core/analytics/analytics_controller.h"
#include "core/state/view_subscription.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/setting_dialog_ops.h"
#include "ui/texts.h"
#include "utils/detached_task.h"

#include <QCheckBox>
#include <QLayout>

namespace zarvo {

EnableAnalyticsPrefTile::EnableAnalyticsPrefTile(state::Container& container, QWidget* parent)
    : PrefTile(container, QStringLiteral("pages.settings.general.enableAnalytics"), parent) {
    setObjectName(QStringLiteral("EnableAnalyticsPrefTile"));
    setLeading(QStringLiteral("analytics"));
    _switch = new QCheckBox(this);
    _switch->setObjectName(QStringLiteral("analyticsSwitch"));
    // Clicks pass through the box to the button beneath; otherwise the box would toggle itself
    // without asking the controller.
    _switch->setAttribute(Qt::WA_TransparentForMouseEvents);
    _switch->setFocusPolicy(Qt::NoFocus);
    layout()->addWidget(_switch);
    state::observe(this, container, analyticsControllerProvider, [this](const auto&, const auto& next) {
        if (next.hasValue()) _switch->setChecked(next.requireValue());
    });
    connect(this, &QPushButton::clicked, this, [this] { startDetached(flip()); });
    watchTexts();
}

void EnableAnalyticsPrefTile::refresh() {
    if (texts()) setSubtitle(ui::textAt(*texts(), u"pages.settings.general.enableAnalyticsMsg"));
}

QCoro::Task<> EnableAnalyticsPrefTile::flip() {
    const auto controller = _container.notifier(analyticsControllerProvider);
    const auto value = _container.read(analyticsControllerProvider);
    // Without a known value there is nothing to invert, so the click has no effect.
    if (!value.hasValue()) co_return;
    if (value.requireValue()) {
        auto disabling = controller->disableAnalytics();
        co_await disabling;
    } else {
        auto enabling = controller->enableAnalytics();
        co_await enabling;
    }
}

}  // namespace zarvo

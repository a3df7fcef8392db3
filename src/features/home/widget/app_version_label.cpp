/*
 * Shows the app's version as a label that follows both the app info and the translations. Either
 * change runs the same `render`, which reads both providers afresh, so the order in which they
 * arrive does not matter.
 */
#include "features/home/widget/app_version_label.h"

#include "core/app_info/app_info.h"
#include "core/localization/translations_provider.h"
#include "core/state/view_subscription.h"

namespace zarvo {

AppVersionLabel::AppVersionLabel(state::Container& container, QWidget* parent) : QLabel(parent), _container(container) {
    setObjectName(QStringLiteral("appVersionLabel"));
    setProperty("role", QStringLiteral("versionBadge"));
    setTextFormat(Qt::PlainText);
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const auto rerender = [this](const auto&, const auto&) { render(); };
    state::observe(this, container, appInfoProvider, rerender);
    state::observe(this, container, translationsProvider, rerender, false);
}

void AppVersionLabel::render() {
    const auto& info = _container.read(appInfoProvider);
    // Without app info the version is an empty string, which hides the label below.
    const QString version = info.valueOrNull() ? info.valueOrNull()->presentVersion() : QString();
    setText(version);
    // Trimmed only for the test, so a version of spaces alone hides the badge too.
    setVisible(!version.trimmed().isEmpty());
    const auto& texts = _container.read(translationsProvider);
    // Until translations arrive the accessible name is left as it is.
    if (texts.valueOrNull()) setAccessibleName((*texts.valueOrNull())->common().version());
}

}  // namespace zarvo

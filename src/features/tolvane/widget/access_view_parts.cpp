/*
 * Opens bot links as detached work, so the caller does not wait for the launch, and builds icon
 * buttons that their parent widget owns.
 */
#include "features/tolvane/widget/access_view_parts.h"

#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"
#include "utils/detached_task.h"
#include "utils/uri_utils.h"

#include <QPushButton>
#include <QUrl>

namespace zarvo {

namespace {

// The address is taken by value, so the coroutine's own frame holds it after openBotLink has
// returned.
QCoro::Task<> launch(QUrl url) {
    auto launching = UriUtils::tryLaunch(std::move(url));
    co_await launching;
}

}  // namespace

void openBotLink(const QString& link) { startDetached(launch(QUrl(link))); }

QPushButton* access_parts::iconButton(QWidget* parent, const QString& objectName, const QString& text, const QString& icon) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(18, 18));
    ui::setLiveIcon(button, {icon, {}, QPalette::WindowText, 18, ui::schemeColour(&ui::ColorScheme::onPrimary)});
    return button;
}

}  // namespace zarvo

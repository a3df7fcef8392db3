/*
 * Stacks an icon, a text and a retry button in one card; the notice connects nothing to the button
 * itself, it just passes it the container and hands it out through retryButton().
 */
#include "features/tolvane/widget/tolvane_no_server_notice.h"

#include "features/tolvane/widget/profile_step_button.h"
#include "features/tolvane/widget/tolvane_widgets.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zarvo {

TolvaneNoServerNotice::TolvaneNoServerNotice(state::Container& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tolvaneNoServerNotice"));
    auto* column = tolvaneCardColumn(this);
    // tolvaneCardColumn returns the inner layout, so the card frame is reached as that layout's
    // parent.
    QWidget* card = column->parentWidget();
    column->addWidget(tolvaneIcon(card, QStringLiteral("wifi_off"), &ui::ColorScheme::error), 0, Qt::AlignHCenter);
    column->addWidget(tolvaneText(card, QStringLiteral("noServerText"),
                                  QStringLiteral("Не удалось получить настройки с сервера.\nПроверьте, что есть интернет, и нажмите «Повторить».")));
    _retry = new ProfileStepButton(container, QStringLiteral("Повторить"), card);
    _retry->setObjectName(QStringLiteral("retryButton"));
    column->addWidget(_retry, 0, Qt::AlignHCenter);
}

}  // namespace zarvo

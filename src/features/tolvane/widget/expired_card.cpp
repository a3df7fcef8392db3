/*
 * A card for an expired key with two ways on: a button that opens the payment link and a
 * ProfileStepButton for checking again. Both buttons sit in a row of their own, whose resize
 * events the card watches through an event filter. wrapButtons() then turns the row into a column
 * or back, depending on whether both fit side by side.
 */
#include "features/tolvane/widget/expired_card.h"

#include "features/tolvane/notifier/tolvane_providers.h"
#include "features/tolvane/widget/access_view_parts.h"
#include "features/tolvane/widget/profile_step_button.h"
#include "features/tolvane/widget/tolvane_widgets.h"
#include "ui/theme/palette_scheme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>

namespace zarvo {

using namespace access_parts;

ExpiredCard::ExpiredCard(state::Container& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("expiredCard"));
    auto* column = tolvaneCardColumn(this, QStringLiteral("errorCard"));
    // The column lays out an inner card widget, and the contents are given that widget as their
    // parent.
    QWidget* card = column->parentWidget();
    column->addWidget(tolvaneIcon(card, QStringLiteral("timer_off"), &ui::ColorScheme::onErrorContainer), 0,
                      Qt::AlignHCenter);
    column->addWidget(tolvaneText(card, QStringLiteral("expiredText"),
                                  QStringLiteral("Срок доступа закончился.\nОплати в Telegram — и нажми «Проверить».")));
    auto* buttons = new QWidget(card);
    _buttons = buttons;
    auto* flow = new QHBoxLayout(buttons);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setSpacing(8);
    // Equal stretches before and after the buttons keep the pair centred while there is room to
    // spare.
    flow->addStretch(1);
    _pay = iconButton(buttons, QStringLiteral("payButton"), QStringLiteral("Оплатить"), QStringLiteral("payment"));
    // The link is read once and captured by value, so a click does not need the container.
    const QString payLink = container.read(tolvaneEndpointsProvider).payLink();
    connect(_pay, &QPushButton::clicked, this, [payLink] { openBotLink(payLink); });
    flow->addWidget(_pay);
    _check = new ProfileStepButton(container, QStringLiteral("Проверить"), buttons);
    _check->setObjectName(QStringLiteral("checkButton"));
    _check->setProperty("role", QStringLiteral("outlined"));
    flow->addWidget(_check);
    flow->addStretch(1);
    column->addWidget(buttons);
    // The row may get narrower than both buttons: it then stacks them.
    buttons->setMinimumWidth(std::max(_pay->sizeHint().width(), _check->sizeHint().width()));
    // The filter goes on last, when both buttons that wrapButtons() measures exist. The minimum
    // width set above lets the row shrink to its wider button; otherwise the layout would hold it
    // at the width of both.
    buttons->installEventFilter(this);
}

bool ExpiredCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _buttons && event->type() == QEvent::Resize) wrapButtons();
    return QWidget::eventFilter(watched, event);
}

void ExpiredCard::wrapButtons() {
    auto* flow = static_cast<QBoxLayout*>(_buttons->layout());
    const int sideBySide = _pay->sizeHint().width() + flow->spacing() + _check->sizeHint().width();
    // With buttons 120 and 100 wide and a spacing of 8, the row needs 228: at 228 they stay side
    // by side, at 227 they stack.
    const auto direction = _buttons->width() < sideBySide ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // Turning the row can change its height and so cause another resize; that second call finds
    // the direction already right and stops here.
    if (flow->direction() == direction) return;
    flow->setDirection(direction);
    // In a column the buttons are centred at their own width instead of being stretched across it;
    // an empty alignment undoes this for the row.
    const Qt::Alignment align = direction == QBoxLayout::TopToBottom ? Qt::AlignHCenter : Qt::Alignment();
    flow->setAlignment(_pay, align);
    flow->setAlignment(_check, align);
}

}  // namespace zarvo

/*
 * A settings tile that opens the bot's payment link when clicked; the constructor builds the icons
 * and the click handler, and refresh supplies the texts.
 */
#include "features/tolvane/widget/pay_in_bot_tile.h"

#include "features/tolvane/notifier/tolvane_providers.h"
#include "features/tolvane/widget/access_view_parts.h"
#include "ui/theme/icons.h"

#include <QLabel>
#include <QLayout>

namespace zarvo {

PayInBotTile::PayInBotTile(state::Container& container, QWidget* parent) : PrefTile(container, QString(), parent) {
    setObjectName(QStringLiteral("payInBotTile"));
    setLeading(QStringLiteral("payments"));
    auto* trailing = new QLabel(this);
    trailing->setObjectName(QStringLiteral("openInNew"));
    // Clicks on the icon pass through to the tile, so its whole area acts as one button.
    trailing->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::setLiveIcon(trailing, {QStringLiteral("open_in_new"), {}, QPalette::WindowText, 18});
    layout()->addWidget(trailing);
    // The link is read once, when the tile is built, and the click handler keeps its own copy.
    const QString payLink = container.read(tolvaneEndpointsProvider).payLink();
    connect(this, &QPushButton::clicked, this, [payLink] { openBotLink(payLink); });
    watchTexts();
}

void PayInBotTile::refresh() {
    setTitle(QStringLiteral("Оплата и продление"));
    setSubtitle(QStringLiteral("в Telegram-боте: звёзды Telegram, TON, карта · откроется Telegram"));
}

}  // namespace zarvo

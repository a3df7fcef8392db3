/*
 * Takes the user from missing or expired access back to a working one. ZarvoAccessNotice follows
 * zarvoAccessProvider and swaps in one of three cards, while ZarvoAccessBanner uses the same
 * provider for the expired card alone. PairCard opens a pairing link and polls with the same ids
 * until a key arrives, then starts the profile step. ExpiredCard opens the payment link and offers
 * a re-check. Cards own their state, so replacing one drops its flags and, for PairCard, stops its
 * polling.
 */
#include "features/tolvane/widget/zarvo_access.h"

#include "core/state/view_subscription.h"
#include "features/tolvane/notifier/pairing_poller.h"
#include "features/tolvane/notifier/tolvane_profile.h"
#include "features/tolvane/notifier/tolvane_providers.h"
#include "features/tolvane/widget/profile_step_button.h"
#include "features/tolvane/widget/tolvane_no_server_notice.h"
#include "features/tolvane/widget/tolvane_widgets.h"
#include "ui/overlay/qr_code_dialog.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"
#include "ui/widget/progress_ring.h"
#include "utils/detached_task.h"
#include "utils/uri_utils.h"

#include <QEvent>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace zarvo {

namespace {

constexpr int kQrSide = 150;
// From this width on, the pairing card shows its code beside its steps.
constexpr int kSideBySideWidth = 520;

// The URL is taken by value: a coroutine keeps its parameters in its frame, whereas a reference to
// the caller's temporary would dangle after the first suspension. The result of the launch is not
// looked at.
QCoro::Task<> launch(QUrl url) {
    auto launching = UriUtils::tryLaunch(std::move(url));
    co_await launching;
}

QPushButton* iconButton(QWidget* parent, const QString& objectName, const QString& text, const QString& icon) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(18, 18));
    ui::setLiveIcon(button, {icon, {}, QPalette::WindowText, 18, ui::schemeColour(&ui::ColorScheme::onPrimary)});
    return button;
}

}  // namespace

// Returns at once and does not check the link; PairCard disables its button for an empty one.
void openBotLink(const QString& link) { startDetached(launch(QUrl(link))); }

PairCard::PairCard(state::Container& container, QWidget* parent) : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("pairCard"));
    const auto service = container.read(tolvaneServiceProvider);
    // One pair of ids serves the link, the QR code and the polling. They have to match, or the
    // poll would ask about a pairing the user never confirmed.
    _ids = pairIds(service->files());
    _link = service->endpoints().pairingLink(_ids.code, _ids.token);

    auto* outer = tolvaneCardColumn(this, QStringLiteral("card"));
    QWidget* card = outer->parentWidget();
    // The steps and the code side by side where the card is wide, one under the other where not
    // (see resizeEvent): on a window of the default size the card leaves room for the connection
    // button below it.
    _body = new QBoxLayout(QBoxLayout::TopToBottom);
    _body->setSpacing(16);
    outer->addLayout(_body);
    auto* column = new QVBoxLayout();
    column->setSpacing(12);
    // The steps take the spare width when the two parts stand side by side; the code keeps the
    // width it needs.
    _body->addLayout(column, 1);
    column->addWidget(tolvaneIcon(card, QStringLiteral("vpn_key"), &ui::ColorScheme::primary), 0, Qt::AlignHCenter);
    _text = tolvaneText(card, QStringLiteral("pairText"), QString());
    column->addWidget(_text);
    _open = iconButton(card, QStringLiteral("pairButton"), QStringLiteral("Получить доступ в Telegram"), QStringLiteral("send"));
    column->addWidget(_open, 0, Qt::AlignHCenter);
    // The waiting row is switched on before the link is opened. Polling does not depend on this
    // click, so a key confirmed by scanning the code arrives too, without the row ever being
    // shown.
    connect(_open, &QPushButton::clicked, this, [this] {
        _opened = true;
        refresh();
        openBotLink(_link);
    });

    _waiting = new QWidget(card);
    _waiting->setObjectName(QStringLiteral("pairWaiting"));
    auto* waiting = new QHBoxLayout(_waiting);
    waiting->setContentsMargins(0, 0, 0, 0);
    waiting->addStretch(1);
    waiting->addWidget(new ui::ProgressRing(16, _waiting));
    auto* waitingText = new QLabel(QStringLiteral("Ждём подтверждения из Telegram…"), _waiting);
    waitingText->setTextFormat(Qt::PlainText);
    waiting->addWidget(waitingText);
    waiting->addStretch(1);
    column->addWidget(_waiting);
    // Takes up spare height, so the steps stay at the top when the code beside them is taller.
    column->addStretch(1);

    auto* code = new QVBoxLayout();
    code->setSpacing(12);
    _body->addLayout(code);
    code->addWidget(tolvaneText(card, QStringLiteral("pairScanText"), QStringLiteral("Или отсканируй телефоном:")));
    auto* qr = new QLabel(card);
    qr->setObjectName(QStringLiteral("pairQrCode"));
    qr->setProperty("role", QStringLiteral("qrBox"));
    // Encodes the same link as the button, so _link must be set by now.
    qr->setPixmap(QPixmap::fromImage(ui::renderQrCode(_link, kQrSide)));
    code->addWidget(qr, 0, Qt::AlignHCenter);

    // Polls as long as the card lives; the profile step runs once, after the first key.
    _poller = std::make_shared<PairingPoller>(
        container.scheduler(),
        [service, ids = _ids]() { return service->pollPairing(ids.code, ids.token); }, [this] { keyArrived(); });
    // Started once the widgets exist, because an arriving key leads to refresh(), which writes to
    // them.
    _poller->start();
    refresh();
}

// The poller's callback holds a plain `this`, so polling has to end before the card is gone.
PairCard::~PairCard() { _poller->stop(); }

// Compares the width of the whole widget, outer margins included: at 520 the card itself is 488
// wide and the parts go side by side, at 519 they are stacked. The direction is set just when it
// changes, which spares a new layout pass on each resize.
void PairCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const auto direction = width() >= kSideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (_body->direction() != direction) _body->setDirection(direction);
}

// The flag is never reset: from here on the button stays disabled and the text says "connecting"
// until the card is replaced. refresh() runs before the detached step, so the user sees the change
// at once.
void PairCard::keyArrived() {
    _keyReceived = true;
    refresh();
    startDetached(ensureTolvaneProfileAfterPairing(_container));
}

// Derives the card from _link, _opened and _keyReceived; call it after changing one of them. With
// a link, the button works until the key arrives, also after a first click, so the link can be
// opened again.
void PairCard::refresh() {
    _text->setText(_keyReceived ? QStringLiteral("Ключ получен — подключаем…")
                                : QStringLiteral("Чтобы включить «Зарво», нужен ключ.\nНажми кнопку — откроется Telegram, там "
                                                 "нажми «Start».\nВернись сюда: доступ подключится сам за пару секунд."));
    _open->setEnabled(!_link.isEmpty() && !_keyReceived);
    _waiting->setVisible(_opened && !_keyReceived);
}

ExpiredCard::ExpiredCard(state::Container& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("expiredCard"));
    auto* column = tolvaneCardColumn(this, QStringLiteral("errorCard"));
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
    flow->addStretch(1);
    _pay = iconButton(buttons, QStringLiteral("payButton"), QStringLiteral("Оплатить"), QStringLiteral("payment"));
    // Read once and copied into the handler, so the link stays the same for the life of this card.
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
    // Installed after both buttons are made, since wrapButtons() reads their size hints.
    buttons->installEventFilter(this);
}

// Watches the button row rather than the card, as the row's own width decides the wrapping. The
// event is passed on, so the row still handles its resize.
bool ExpiredCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _buttons && event->type() == QEvent::Resize) wrapButtons();
    return QWidget::eventFilter(watched, event);
}

// Stacks the buttons when the row is narrower than both plus the gap: with hints of 120 and 110
// and a spacing of 8 the limit is 238, so 238 keeps them in a row and 237 stacks them. The cast
// holds because the constructor gives the row a QHBoxLayout.
void ExpiredCard::wrapButtons() {
    auto* flow = static_cast<QBoxLayout*>(_buttons->layout());
    const int sideBySide = _pay->sizeHint().width() + flow->spacing() + _check->sizeHint().width();
    const auto direction = _buttons->width() < sideBySide ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // Nothing to do for the same direction; this also keeps the layout change below from being
    // repeated on further resizes.
    if (flow->direction() == direction) return;
    flow->setDirection(direction);
    // Stacked buttons are centred at their own width instead of being stretched across the row;
    // back in a row, the alignment is cleared.
    const Qt::Alignment align = direction == QBoxLayout::TopToBottom ? Qt::AlignHCenter : Qt::Alignment();
    flow->setAlignment(_pay, align);
    flow->setAlignment(_check, align);
}

ZarvoAccessNotice::ZarvoAccessNotice(state::Container& container, QWidget* parent) : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("zarvoAccessNotice"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    state::observe(this, container, zarvoAccessProvider, [this](const auto&, const ZarvoAccess& access) { present(access); });
}

// Replaces the card when the kind of access changes. Values other than needKey and expired count
// as noServer, so moving between two of those changes nothing.
void ZarvoAccessNotice::present(ZarvoAccess access) {
    // The three views: the same kind of view is kept (with its flags) across changes.
    const auto kind = [](ZarvoAccess a) {
        return a == ZarvoAccess::needKey ? ZarvoAccess::needKey : a == ZarvoAccess::expired ? ZarvoAccess::expired : ZarvoAccess::noServer;
    };
    // Keeping the card matters most for pairing: a new PairCard would forget that the link was
    // opened and start its polling afresh.
    if (_shown && kind(*_shown) == kind(access)) return;
    _shown = access;
    // Deleting the old card also takes it out of the layout; on the first call the pointer is
    // null, which delete allows.
    delete _content;
    switch (kind(access)) {
    case ZarvoAccess::needKey: _content = new PairCard(_container, this); break;
    case ZarvoAccess::expired: _content = new ExpiredCard(_container, this); break;
    default: _content = new TolvaneNoServerNotice(_container, this); break;
    }
    layout()->addWidget(_content);
}

ZarvoAccessBanner::ZarvoAccessBanner(state::Container& container, QWidget* parent) : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("zarvoAccessBanner"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // The card exists just while access is expired: a repeated expired state keeps it, and another
    // state deletes it. The pointer is cleared because it also tells whether a card has to be
    // made.
    state::observe(this, container, zarvoAccessProvider, [this](const auto&, const ZarvoAccess& access) {
        const bool expired = access == ZarvoAccess::expired;
        if (expired && !_card) {
            _card = new ExpiredCard(_container, this);
            layout()->addWidget(_card);
        } else if (!expired && _card) {
            delete _card;
            _card = nullptr;
        }
        setVisible(expired);
    });
}

PayInBotTile::PayInBotTile(state::Container& container, QWidget* parent) : PrefTile(container, QString(), parent) {
    setObjectName(QStringLiteral("payInBotTile"));
    setLeading(QStringLiteral("payments"));
    auto* trailing = new QLabel(this);
    trailing->setObjectName(QStringLiteral("openInNew"));
    // Lets clicks on the icon through to the tile, which would otherwise miss them.
    trailing->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::setLiveIcon(trailing, {QStringLiteral("open_in_new"), {}, QPalette::WindowText, 18});
    layout()->addWidget(trailing);
    const QString payLink = container.read(tolvaneEndpointsProvider).payLink();
    // The handler carries its own copy of the link, read when the tile was made.
    connect(this, &QPushButton::clicked, this, [payLink] { openBotLink(payLink); });
    watchTexts();
}

// The texts are fixed and depend on no state, so this can run at any time.
void PayInBotTile::refresh() {
    setTitle(QStringLiteral("Оплата и продление"));
    setSubtitle(QStringLiteral("в Telegram-боте: звёзды Telegram, TON, карта · откроется Telegram"));
}

}  // namespace zarvo

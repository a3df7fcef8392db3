/*
 * Offers a Telegram pairing link as a button and a QR code while a poller asks the service for the
 * key. The constructor takes the ids and the link first, since the button, the QR code and the
 * poll all depend on them, then builds the widgets and starts polling. Two flags carry the
 * progress: a click on the button sets _opened and the poller's callback sets _keyReceived.
 * refresh turns them into text, button state and waiting row.
 */
#include "features/tolvane/widget/pair_card.h"

#include "core/state/view_subscription.h"
#include "features/tolvane/notifier/pairing_poller.h"
#include "features/tolvane/notifier/tolvane_profile.h"
#include "features/tolvane/notifier/tolvane_providers.h"
#include "features/tolvane/widget/access_view_parts.h"
#include "features/tolvane/widget/tolvane_widgets.h"
#include "ui/overlay/qr_code_dialog.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"
#include "ui/widget/progress_ring.h"
#include "utils/detached_task.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace zarvo {

using namespace access_parts;

namespace {

constexpr int kQrSide = 150;
// From this width on, the pairing card shows its code beside its steps.
constexpr int kSideBySideWidth = 520;

}  // namespace

PairCard::PairCard(state::Container& container, QWidget* parent) : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("pairCard"));
    const auto service = container.read(tolvaneServiceProvider);
    // The link and the poll use the same code and token, so the poll asks about the very pairing
    // that the link opens.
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
    // The steps take the spare room; the code column added later has no stretch and keeps to its
    // own size.
    _body->addLayout(column, 1);
    column->addWidget(tolvaneIcon(card, QStringLiteral("vpn_key"), &ui::ColorScheme::primary), 0, Qt::AlignHCenter);
    _text = tolvaneText(card, QStringLiteral("pairText"), QString());
    column->addWidget(_text);
    _open = iconButton(card, QStringLiteral("pairButton"), QStringLiteral("Получить доступ в Telegram"), QStringLiteral("send"));
    column->addWidget(_open, 0, Qt::AlignHCenter);
    connect(_open, &QPushButton::clicked, this, [this] {
        // The waiting row appears before the link is opened. The button stays enabled, so the link
        // can be opened again until the key arrives.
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
    // Keeps the steps at the top when the code column beside them is taller.
    column->addStretch(1);

    auto* code = new QVBoxLayout();
    code->setSpacing(12);
    _body->addLayout(code);
    code->addWidget(tolvaneText(card, QStringLiteral("pairScanText"), QStringLiteral("Или отсканируй телефоном:")));
    auto* qr = new QLabel(card);
    qr->setObjectName(QStringLiteral("pairQrCode"));
    qr->setProperty("role", QStringLiteral("qrBox"));
    qr->setPixmap(QPixmap::fromImage(ui::renderQrCode(_link, kQrSide)));
    code->addWidget(qr, 0, Qt::AlignHCenter);

    // Polls as long as the card lives; the profile step runs once, after the first key.
    _poller = std::make_shared<PairingPoller>(
        container.scheduler(),
        [service, ids = _ids]() { return service->pollPairing(ids.code, ids.token); }, [this] { keyArrived(); });
    // The poll callback holds the service and its own copy of the ids, but the arrival callback
    // uses this card directly.
    _poller->start();
    refresh();
}

// The poller is shared and could outlive the card, so it is stopped before its arrival callback
// would point at a destroyed object.
PairCard::~PairCard() { _poller->stop(); }

void PairCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const auto direction = width() >= kSideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Changed only when the width crosses the limit, for example from 519 to 520, so that ordinary
    // resizing does not set off another layout pass.
    if (_body->direction() != direction) _body->setDirection(direction);
}

// The flag is set and shown before the profile step starts, so the button is already disabled
// while the step runs. The step is detached and gets the container rather than the card.
void PairCard::keyArrived() {
    _keyReceived = true;
    refresh();
    startDetached(ensureTolvaneProfileAfterPairing(_container));
}

// Works only from the link and the two flags, so it can be called after any change to them.
void PairCard::refresh() {
    _text->setText(_keyReceived ? QStringLiteral("Ключ получен — подключаем…")
                                : QStringLiteral("Чтобы включить «Зарво», нужен ключ.\nНажми кнопку — откроется Telegram, там "
                                                 "нажми «Start».\nВернись сюда: доступ подключится сам за пару секунд."));
    // An empty link leaves nothing to open, so the button stays disabled.
    _open->setEnabled(!_link.isEmpty() && !_keyReceived);
    // Only the button sets _opened; someone who scans the code with a phone goes from the
    // instructions straight to the key text.
    _waiting->setVisible(_opened && !_keyReceived);
}

}  // namespace zarvo

/*
 * Paints a round country flag and runs the landmark card that floats over the window for it.
 * Hovering calls showCard without a time, so the card goes when the mouse leaves; a long press
 * passes a time, which starts the hide timer and lays a catcher over the window for the next tap.
 * Card and catcher are children of the window held in QPointers, so either the flag or the window
 * may be destroyed first. hideCard takes down timer, catcher and card together, and also runs
 * before the country changes and when the flag is hidden.
 */
#include "features/tolvane/widget/landmark_flag.h"

#include "features/common/widget/ip_country_flag.h"
#include "features/tolvane/country/country_texts.h"
#include "features/tolvane/widget/country_view_parts.h"
#include "ui/theme/palette_scheme.h"
#include "ui/theme/theme.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

namespace zarvo {

// Two clocks are at work: the 500 ms hold is timed on `scheduler`, while the 5000 ms on screen run
// on a QTimer that the flag owns.
LandmarkFlag::LandmarkFlag(const ZarvoCountry& country, int size, QWidget* parent, state::Scheduler& scheduler)
    : QWidget(parent), _country(country), _size(size), _hideTimer(new QTimer(this)),
      _press([this] { showCard(kLongPressShow); }, kLongPress, scheduler) {
    setObjectName(QStringLiteral("landmarkFlag"));
    setFixedSize(size, size);
    setAccessibleName(country.name);
    // Once a single-shot timer has fired it is no longer active, and hidePending and leaveEvent
    // rely on that.
    _hideTimer->setSingleShot(true);
    connect(_hideTimer, &QTimer::timeout, this, [this] { hideCard(); });
}

LandmarkFlag::~LandmarkFlag() {
    // The card and the catcher belong to the window.
    delete _catcher;
    // If the window has already deleted its children, the QPointers are null and these deletes do
    // nothing.
    delete _card;
}

void LandmarkFlag::setCountry(const ZarvoCountry& country) {
    if (country == _country) return;
    // An open card was built for the old country and showCard reuses an existing card, so it has
    // to go before the country changes.
    hideCard();
    _country = country;
    setAccessibleName(country.name);
    update();
}

bool LandmarkFlag::hidePending() const { return _hideTimer->isActive(); }
int LandmarkFlag::hideInterval() const { return _hideTimer->interval(); }

// A card already up is only moved into place again, not rebuilt or faded in. Without `autoHide`
// the timer stays stopped and the card remains until hideCard is called.
void LandmarkFlag::showCard(std::optional<std::chrono::milliseconds> autoHide) {
    if (!_country.hasLandmark()) return;
    _hideTimer->stop();
    QWidget* host = window();
    // window() returns the flag itself when it is a top-level widget; there is then nothing to lay
    // a card over, and none is made.
    if (!_card && host && host != this) {
        _card = new LandmarkCard(_country, host);
        placeCard();
        _card->show();
        _card->raise();
        // With a duration of 0 the card is simply there at full opacity, with no effect or
        // animation made.
        if (const int duration = ui::Animations::ms(kFadeIn); duration > 0) {
            auto* fade = new QGraphicsOpacityEffect(_card);
            fade->setOpacity(0);
            _card->setGraphicsEffect(fade);
            auto* animation = new QVariantAnimation(_card);
            animation->setStartValue(0.0);
            animation->setEndValue(1.0);
            animation->setDuration(duration);
            animation->setEasingCurve(QEasingCurve::OutCubic);
            // The effect is the receiver, so the connection ends with it and a late value cannot
            // reach a deleted effect.
            connect(animation, &QVariantAnimation::valueChanged, fade, [fade](const QVariant& t) { fade->setOpacity(t.toReal()); });
            // Faded in: drawn without the effect from then on.
            QPointer<LandmarkCard> card = _card;
            connect(animation, &QAbstractAnimation::finished, _card, [card] {
                if (card) card->setGraphicsEffect(nullptr);
            });
            // The animation is a child of the card, so hiding the card in the middle of the fade
            // ends the animation too.
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        }
    } else if (_card) {
        placeCard();
    }
    if (autoHide) {
        // A tap anywhere hides a card shown by a long press.
        if (!_catcher && host && host != this) {
            _catcher = new QWidget(host);
            _catcher->setObjectName(QStringLiteral("landmarkCatcher"));
            _catcher->setGeometry(host->rect());
            _catcher->installEventFilter(this);
            _catcher->show();
            _catcher->raise();
            // The catcher was just raised above everything in the window, so the card has to be
            // brought back on top of it.
            if (_card) _card->raise();
        }
        _hideTimer->start(*autoHide);
    }
}

// Deletion is deferred because this also runs from eventFilter, while the catcher's own event is
// being delivered. The pointers are cleared at once, so a showCard that follows immediately makes
// new widgets.
void LandmarkFlag::hideCard() {
    _hideTimer->stop();
    if (_catcher) _catcher->deleteLater();
    _catcher = nullptr;
    if (_card) _card->deleteLater();
    _card = nullptr;
}

void LandmarkFlag::placeCard() {
    QWidget* host = _card ? _card->parentWidget() : nullptr;
    if (!host) return;
    const QRectF flag(mapTo(host, QPoint(0, 0)), QSizeF(size()));
    const LandmarkCardPlacement at = placeLandmarkCard(flag, QSizeF(host->size()), QMarginsF());
    // The widget is larger than the visible card by kShadow on each side, and the placement is
    // worked out for the visible card. Above the flag, `edge` counts from the window's bottom:
    // with a window 600 high, an edge of 250 and a widget 216 high, inner is 200, top is 150 and
    // the widget moves to y = 142.
    const int inner = _card->height() - 2 * LandmarkCard::kShadow;
    const qreal top = at.above ? host->height() - at.edge - inner : at.edge;
    _card->move(qRound(at.left) - LandmarkCard::kShadow, qRound(top) - LandmarkCard::kShadow);
}

void LandmarkFlag::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (showsGlobe()) {
        // A size of 40 gives a globe of 28 with a margin of 6 on each side.
        const int side = qRound(_size * 0.7);
        const QPixmap globe = country_views::iconPixmap(QStringLiteral("public"), palette().color(QPalette::WindowText), side);
        painter.drawPixmap(QRect((_size - side) / 2, (_size - side) / 2, side, side), globe);
        return;
    }
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, _size, _size));
    painter.setClipPath(circle);
    // Drawn a little larger than the circle, so that the square's rounded corners fall outside it.
    const int side = _size + 2;
    painter.drawPixmap(QRect(-1, -1, side, side), flagPixmap(_country.code, side, devicePixelRatioF()));
    painter.setClipping(false);
    painter.setPen(QPen(country_views::withAlpha(palette().color(QPalette::WindowText), 0.12), 1));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the outline, so the half-pixel inset keeps the whole 1-pixel ring
    // inside the widget.
    painter.drawEllipse(QRectF(0.5, 0.5, _size - 1, _size - 1));
}

void LandmarkFlag::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    showCard();
}

void LandmarkFlag::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // A card of a long press stays its time.
    if (!_hideTimer->isActive()) hideCard();
}

void LandmarkFlag::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    _press.press();
    event->accept();
}

void LandmarkFlag::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // Read before cancel, which ends the wait. Once the long press has fired it is no longer
    // pending, so the release that follows is not a tap.
    const bool shortPress = _press.pending();
    _press.cancel();
    event->accept();
    // The flag still gets the release when the mouse was dragged off it, and such a release does
    // not count as a tap.
    if (shortPress && rect().contains(event->position().toPoint())) emit tapped();
}

void LandmarkFlag::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Otherwise a press still held when the flag disappears could open a card for a hidden flag.
    _press.cancel();
    hideCard();
}

bool LandmarkFlag::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _catcher && event->type() == QEvent::MouseButtonPress) {
        hideCard();
        // The press is used up here, so closing the card does not also act on the window below.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zarvo

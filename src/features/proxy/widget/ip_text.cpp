#include "features/proxy/widget/ip_text.h"

#include "core/localization/translations.h"
#include "core/state/view_subscription.h"
#include "features/proxy/notifier/proxy_haptics.h"
#include "ui/theme/theme.h"
#include "ui/widget/elided_label.h"
#include "utils/detached_task.h"
#include "utils/obscure_ip.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QVariantAnimation>

#include <cmath>

namespace zarvo {

bool ShowIpNotifier::build(state::Ref& ref) {
    ref.disposeDelay(kKeepAlive);
    return false;
}

void ShowIpNotifier::toggle() {
    const bool revealing = !state();
    setState(revealing);
    if (revealing && mounted()) startDetached(ref().read(proxyHapticsProvider)->mediumImpact());
}

const state::NotifierProvider<ShowIpNotifier> showIpProvider(QStringLiteral("showIpProvider"), state::Lifetime::autoDispose);

// ---- TappableText -------------------------------------------------------------------------------

TappableText::TappableText(QWidget* parent)
    : QWidget(parent), _hold([this] {
          if (_onLongPress) _onLongPress();
      }, kLongPress) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setProperty("role", QStringLiteral("labelMedium"));
}

QSize TappableText::sizeHint() const {
    const QFontMetricsF metrics(font());
    const qreal text = std::max(metrics.horizontalAdvance(currentText()), metrics.horizontalAdvance(fadingText()));
    return {int(std::ceil(text)) + 9, fontMetrics().height() + 4};
}

QSize TappableText::minimumSizeHint() const { return {24, fontMetrics().height() + 4}; }

void TappableText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || hasFocus()) {
        QColor hover = palette().color(QPalette::WindowText);
        hover.setAlphaF(hasFocus() ? 0.12f : 0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    const QRect area = rect().adjusted(4, 0, -4, 0);
    painter.setPen(palette().color(QPalette::WindowText));
    const double progress = fadeProgress();
    if (progress < 1.0 && !fadingText().isEmpty()) {
        painter.setOpacity(1.0 - progress);
        ui::drawElidedLine(painter, area, fadingText(), layoutDirection(), textDirection());
    }
    painter.setOpacity(progress);
    ui::drawElidedLine(painter, area, currentText(), layoutDirection(), textDirection());
}

void TappableText::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    _hold.press();
}

void TappableText::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const bool wasHolding = _hold.pending();
    _hold.cancel();
    if (wasHolding && rect().contains(event->position().toPoint()) && _onTap) _onTap();
}

void TappableText::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && _onTap) {
        _onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TappableText::contextMenuEvent(QContextMenuEvent*) {
    if (_onLongPress) _onLongPress();
}

// ---- IPText -------------------------------------------------------------------------------------

IPText::IPText(state::Container& container, const QString& address, std::function<void()> onLongPress, QWidget* parent)
    : TappableText(parent), _container(container), _address(address) {
    setObjectName(QStringLiteral("ipText"));
    setOnLongPress(std::move(onLongPress));
    setOnTap([this] { _container.notifier(showIpProvider)->toggle(); });
    _fade = new QVariantAnimation(this);
    _fade->setStartValue(0.0);
    _fade->setEndValue(1.0);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _progress = v.toDouble();
        update();
    });
    state::observe(this, container, showIpProvider, [this](const std::optional<bool>& previous, bool next) {
        display(next, previous.has_value());
    });
}

void IPText::setAddress(const QString& address) {
    if (address == _address) return;
    _address = address;
    announce();
    updateGeometry();
    update();
}

void IPText::setTexts(const Translations& texts) {
    _addressName = texts.pages().proxies().ipInfo().address();
    _hiddenName = texts.common().hidden();
    announce();
}

QString IPText::currentText() const { return _revealed ? _address : obscureIp(_address); }
QString IPText::fadingText() const { return _revealed ? obscureIp(_address) : _address; }

void IPText::display(bool revealed, bool animate) {
    if (revealed == _revealed && _progress >= 1.0) return;
    _revealed = revealed;
    announce();
    _fade->stop();
    const int duration = animate ? ui::Animations::ms(kFade) : 0;
    if (duration <= 0) {
        _progress = 1.0;
        update();
        return;
    }
    _progress = 0.0;
    _fade->setDuration(duration);
    _fade->start();
}

void IPText::announce() {
    setAccessibleName(_addressName);
    setAccessibleDescription(_revealed ? _address : _hiddenName);
}

// ---- UnknownIPText ------------------------------------------------------------------------------

UnknownIPText::UnknownIPText(const QString& text, std::function<void()> onTap, QWidget* parent)
    : TappableText(parent), _text(text) {
    setObjectName(QStringLiteral("unknownIpText"));
    setOnTap(std::move(onTap));
    setAccessibleName(QStringLiteral("IP address"));
}

void UnknownIPText::setText(const QString& text) {
    if (text == _text) return;
    _text = text;
    updateGeometry();
    update();
}

}  // namespace zarvo

/*
 * Shows an address in clear or obscured form and cross-fades between the two. A tap flips the
 * shared flag behind `showIpProvider`, not this widget's own state; the new value comes back
 * through the observer to `display`, which starts the fade. `_revealed` picks the incoming and the
 * outgoing text, and `_progress` tells how far the fade has come, 1.0 meaning at rest.
 */
#include "features/proxy/widget/ip_text.h"

#include "core/localization/translations.h"
#include "core/state/view_subscription.h"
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

IPText::IPText(state::Container& container, const QString& address, std::function<void()> onLongPress, QWidget* parent)
    : TappableText(parent, container.scheduler()), _container(container), _address(address) {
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
    // A report without a previous value is shown at once; a later flip is animated.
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
    // `_revealed` already names the incoming form, so 0.0 stands for the form being left.
    _progress = 0.0;
    _fade->setDuration(duration);
    _fade->start();
}

// The address goes into the description only while revealed; otherwise a screen reader would speak
// what the screen obscures.
void IPText::announce() {
    setAccessibleName(_addressName);
    setAccessibleDescription(_revealed ? _address : _hiddenName);
}

}  // namespace zarvo

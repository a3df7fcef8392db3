/*
 * Draws a round button and animates two independent things, its colour and its disabled look. The
 * setters and the enabled-state event choose a new target and start an animation; its ticks write
 * _color or _scale and ask for a repaint, and paintEvent draws whatever those fields hold at that
 * moment. The blur radius lives in the graphics effect and moves in step with _scale. A new run
 * starts from the value now shown, so either animation can be turned round midway without a jump.
 */
#include "features/home/widget/connection_circle.h"

#include "ui/assets.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"
#include "ui/theme/theme.h"

#include <QEvent>
#include <QGraphicsBlurEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVariantAnimation>

namespace zarvo {

namespace {
constexpr std::chrono::milliseconds kColorChange{250};
constexpr std::chrono::milliseconds kDisabledChange{200};
// Must stay below 1, because animateDisabled divides by 1 - kDisabledScale.
constexpr double kDisabledScale = 0.88;
constexpr double kDisabledBlur = 1.0;
}  // namespace

ConnectionCircle::ConnectionCircle(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("home_connection_button"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    _colorAnimation = new QVariantAnimation(this);
    connect(_colorAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _color = v.value<QColor>();
        update();
    });
    _disabledAnimation = new QVariantAnimation(this);
    _disabledAnimation->setEasingCurve(QEasingCurve::InCubic);
    connect(_disabledAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();  // 0 enabled, 1 disabled
        // The easing curve is already applied to t. At t = 0.5 the scale is 1 - 0.12 * 0.5 = 0.94
        // and the blur radius 0.5.
        _scale = 1.0 - (1.0 - kDisabledScale) * t;
        if (auto* blur = qobject_cast<QGraphicsBlurEffect*>(graphicsEffect())) blur->setBlurRadius(kDisabledBlur * t);
        update();
    });
    // Installed once at radius 0; later changes fetch it through graphicsEffect() and touch only
    // the radius.
    auto* blur = new QGraphicsBlurEffect(this);
    blur->setBlurRadius(0);
    setGraphicsEffect(blur);
}

QSize ConnectionCircle::sizeHint() const {
    // 148 + 2 * 16 = 180: the glow is painted inside the widget, so the widget needs the blur's
    // width on both sides of the disc.
    const int side = kDiameter + 2 * kShadowBlur;
    return {side, side};
}

void ConnectionCircle::setColor(QColor color) {
    // Compared with the target, not the colour on screen, so repeating a request during the run
    // does not restart it.
    if (color == _target) return;
    _target = color;
    _colorAnimation->stop();
    const int ms = ui::Animations::ms(kColorChange);
    // The first colour lands at once too, as an invalid _color gives nothing to blend from.
    if (ms == 0 || !_color.isValid()) {
        _color = color;
        update();
        return;
    }
    _colorAnimation->setDuration(ms);
    _colorAnimation->setStartValue(_color);
    _colorAnimation->setEndValue(color);
    _colorAnimation->start();
}

void ConnectionCircle::setIcon(const QString& icon, bool showIcon) {
    if (icon == _icon && showIcon == _showIcon) return;
    _icon = icon;
    _showIcon = showIcon;
    update();
}

void ConnectionCircle::setPressable(bool pressable) {
    if (pressable == _pressable) return;
    _pressable = pressable;
    // Drops the pressed look of a press begun before the change.
    setDown(false);
    setCursor(pressable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Either condition alone gives the disabled look, so making a disabled button pressable does
    // not brighten it.
    animateDisabled(!_pressable || !isEnabled());
}

void ConnectionCircle::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) animateDisabled(!_pressable || !isEnabled());
}

void ConnectionCircle::mousePressEvent(QMouseEvent* event) {
    if (_pressable) QAbstractButton::mousePressEvent(event);
    else event->accept();
}

void ConnectionCircle::keyPressEvent(QKeyEvent* event) {
    const bool press = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                       event->key() == Qt::Key_Select;
    // Other keys still reach the base class while presses are off, so arrow keys can move the
    // focus.
    if (_pressable || !press) QAbstractButton::keyPressEvent(event);
    else event->accept();
}

void ConnectionCircle::animateDisabled(bool disabled) {
    _disabledAnimation->stop();
    // Works back from the shown scale to progress: 0.94 gives 0.06 / 0.12 = 0.5. The remaining way
    // still takes the full duration.
    const double from = (1.0 - _scale) / (1.0 - kDisabledScale);
    const double to = disabled ? 1.0 : 0.0;
    const int ms = ui::Animations::ms(kDisabledChange);
    if (ms == 0) {
        _disabledAnimation->setStartValue(to);
        // The same formulas as in the valueChanged handler; change both together.
        _scale = 1.0 - (1.0 - kDisabledScale) * to;
        if (auto* blur = qobject_cast<QGraphicsBlurEffect*>(graphicsEffect())) blur->setBlurRadius(kDisabledBlur * to);
        update();
        return;
    }
    _disabledAnimation->setDuration(ms);
    _disabledAnimation->setStartValue(from);
    _disabledAnimation->setEndValue(to);
    _disabledAnimation->start();
}

void ConnectionCircle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // Moves the origin to the centre before scaling and back after it, so the disc shrinks about
    // its middle and not towards the top left corner.
    p.translate(centre);
    p.scale(_scale, _scale);
    p.translate(-centre);
    const double radius = kDiameter / 2.0;
    // The shadow: the button's colour at half opacity, fading out over the blur radius.
    QColor shadow = _color;
    shadow.setAlphaF(0.5);
    QColor clear = _color;
    clear.setAlphaF(0.0);
    QRadialGradient glow(centre, radius + kShadowBlur);
    glow.setColorAt(0.0, shadow);
    // (74 - 8) / 90 is about 0.73: the glow is even up to 66 pixels from the centre, then fades to
    // nothing at 90. The face hides the inner 74.
    glow.setColorAt((radius - kShadowBlur / 2.0) / (radius + kShadowBlur), shadow);
    glow.setColorAt(1.0, clear);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, radius + kShadowBlur, radius + kShadowBlur);
    // The white surface, darkened a little while pressed.
    QPainterPath circle;
    circle.addEllipse(centre, radius, radius);
    const ui::ColorScheme scheme = ui::schemeOfPalette(palette());
    p.fillPath(circle, scheme.connectionFace);
    // The pressed tint replaces the hover tint, and hover shows only when a press would work.
    if (isDown()) p.fillPath(circle, ui::withAlpha(scheme.shadow, 24));
    else if (underMouse() && isEnabled() && _pressable) p.fillPath(circle, ui::withAlpha(scheme.shadow, 10));
    if (hasFocus()) {
        // A ring only: the face keeps its colour.
        p.setPen(QPen(scheme.connectionRing, 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(circle);
    }
    // 148 - 2 * 36 = 76, which puts the picture's corner at 90 - 38 = 52 on both axes.
    const int side = kDiameter - 2 * kInset;
    const QRect inner(int(centre.x() - side / 2.0), int(centre.y() - side / 2.0), side, side);
    if (_showIcon)
        ui::Icons::icon(_icon, _color, side).paint(&p, inner);
    else
        p.drawPixmap(inner, ui::Assets::images::logoMark.svg(side, side, _color));
}

}  // namespace zarvo

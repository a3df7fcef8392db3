/*
 * Shows whether a chain layer is on and in which mode, and keeps that in step with the container.
 * The observers for translations, chain status and the layer's mode preference all end in
 * render(), which reads status and mode afresh instead of using the values handed to the
 * callbacks. render() derives the text, ink and background from them, and setBackground() stores
 * each colour, faded or not, for paintEvent() to fill. The button writes nothing to the container;
 * a click is left to whoever connects to it.
 */
#include "features/chain/widget/chain_mode_button.h"

#include "core/localization/translations_provider.h"
#include "core/state/view_subscription.h"
#include "features/common/widget/custom_text_scroll.h"
#include "singbox/options/config_options.h"
#include "ui/texts.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"
#include "ui/theme/theme.h"
#include "utils/error_presenter.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace zarvo {

using ChainOptions = singbox::ConfigOptions;

namespace {

constexpr std::chrono::milliseconds kBackgroundChange{200};

// Returns a reference to the shared preference, so the observer in the constructor and the read in
// render() use the same one. A type other than extraSecurity gets the unblocker's mode.
const PreferenceProvider<ChainMode, QString>& modePreferenceOf(ChainType type) {
    return type == ChainType::extraSecurity ? ChainOptions::extraSecurityMode : ChainOptions::unblockerMode;
}

}  // namespace

ChainModeButton::ChainModeButton(state::Container& container, ChainType type, QWidget* parent)
    : QAbstractButton(parent), _container(container), _type(type) {
    setObjectName(QStringLiteral("chainModeButton.") + chainTypeName(type));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(32);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 8, 0);
    row->setSpacing(6);
    // The mode given here is only a start value: render() sets the stored one whenever the layer
    // is on.
    _icon = new ChainModeIcon(ChainMode::warp, kChainModeIconSize, this);
    _label = new CustomTextScroll(QString(), this);
    _label->setObjectName(QStringLiteral("chainModeLabel"));
    _label->setProperty("role", QStringLiteral("labelMedium"));
    _arrow = new QLabel(this);
    _arrow->setFixedSize(kChainModeIconSize, kChainModeIconSize);
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    // The label alone stretches, so it takes the width left by the icon and the arrow and scrolls
    // when its text is wider.
    row->addWidget(_label, 1, Qt::AlignVCenter);
    row->addWidget(_arrow, 0, Qt::AlignVCenter);

    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        // Texts without a value leave the last ones in place, and render() still runs.
        if (next.hasValue()) _texts = next.requireValue();
        render(false);
    });
    state::observe(this, container, ChainOptions::chainStatus, [this](const auto&, const auto&) { render(true); });
    state::observe(this, container, modePreferenceOf(type), [this](const auto&, const auto&) { render(true); });
}

QString ChainModeButton::label() const { return _label->text(); }

// A hidden icon takes no room in the layout, so the hint changes when the layer is switched on or
// off.
QSize ChainModeButton::sizeHint() const { return {layout()->sizeHint().width(), 32}; }

void ChainModeButton::render(bool animate) {
    const ChainStatus status = _container.read(ChainOptions::chainStatus);
    const ChainMode mode = _container.read(modePreferenceOf(_type));
    _on = isEnable(_type, status);
    const TextLookup texts = textLookup(_texts);
    _icon->setVisible(_on);
    if (_on) _icon->setMode(mode);
    _label->setText(_on ? present(mode, texts) : texts(QStringLiteral("common.disable")));
    setAccessibleName(_label->text());

    const ui::ColorScheme scheme = ui::schemeOfPalette(palette());
    const QColor target = _on ? scheme.primaryContainer : scheme.secondaryContainer;
    _ink = _on ? scheme.onPrimaryContainer : scheme.onSecondaryContainer;
    QPalette labelPalette = _label->palette();
    labelPalette.setColor(QPalette::WindowText, _ink);
    _label->setPalette(labelPalette);
    const QString tone = _on ? QStringLiteral("onPrimaryContainer") : QStringLiteral("onSecondaryContainer");
    // A style sheet doesn't look at a changed dynamic property by itself; the label has to be
    // unpolished and polished again. The comparison avoids that work on renders that keep the
    // tone.
    if (_label->property("tone").toString() != tone) {
        _label->setProperty("tone", tone);
        _label->style()->unpolish(_label);
        _label->style()->polish(_label);
    }
    _arrow->setPixmap(ui::Icons::icon(QStringLiteral("arrow_drop_down"), _ink, kChainModeIconSize).pixmap(kChainModeIconSize, kChainModeIconSize));

    const int ms = ui::Animations::ms(kBackgroundChange);
    // Stopping also deletes the fade, and the QPointer turns null once that has happened.
    // _background keeps the colour reached so far, so a new fade starts from there without a jump.
    if (_fade) _fade->stop();
    // The first render has no earlier colour to fade from, so it sets the target at once even when
    // asked to animate. A zero duration or an unchanged colour needs no animation either.
    if (!animate || !_rendered || ms == 0 || target == _background) {
        _rendered = true;
        setBackground(target);
        return;
    }
    _fade = new QVariantAnimation(this);
    _fade->setDuration(ms);
    _fade->setStartValue(_background);
    _fade->setEndValue(target);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setBackground(v.value<QColor>()); });
    _fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void ChainModeButton::setBackground(const QColor& color) {
    _background = color;
    update();
}

void ChainModeButton::changeEvent(QEvent* event) {
    // The scheme comes from the palette, so a new palette means new colours, applied without a
    // fade. Before the first render there is nothing to recolour.
    if (event->type() == QEvent::PaletteChange && _rendered) render(false);
    QAbstractButton::changeEvent(event);
}

void ChainModeButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    // Half a point is taken off each side: at a height of 32 the box is 31 high and its ends have
    // a radius of 15.5. The focus ring follows the same path.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(pill, _background);
    if (hasFocus()) {
        painter.setPen(QPen(_ink, 2));
        painter.drawPath(pill);
    }
}

}  // namespace zarvo

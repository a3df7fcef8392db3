#include "features/chain/widget/chain_timeline.h"

#include "core/localization/translations_provider.h"
#include "core/state/view_subscription.h"
#include "features/chain/notifier/chain_mode_choice.h"
#include "features/common/widget/custom_text_scroll.h"
#include "singbox/options/config_options.h"
#include "ui/texts.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"
#include "ui/theme/theme.h"
#include "ui/widget/adaptive_menu.h"
#include "utils/error_presenter.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace zarvo {

using ChainOptions = singbox::ConfigOptions;

namespace {

constexpr std::chrono::milliseconds kBackgroundChange{200};
constexpr std::chrono::milliseconds kFinalIpFade{500};
constexpr int kModeIconSize = 16;

const PreferenceProvider<ChainMode, QString>& modePreferenceOf(ChainType type) {
    return type == ChainType::extraSecurity ? ChainOptions::extraSecurityMode : ChainOptions::unblockerMode;
}

QString cssColor(const QColor& c) { return c.name(QColor::HexArgb); }

}  // namespace

// ---- ChainModeIcon ---------------------------------------------------------------------------

ChainModeIcon::ChainModeIcon(ChainMode mode, int size, QWidget* parent) : QLabel(parent), _mode(mode), _size(size) {
    setObjectName(QStringLiteral("chainModeIcon"));
    setFixedSize(size, size);
    setMode(mode);
}

void ChainModeIcon::setMode(ChainMode mode) {
    _mode = mode;
    setPixmap(ui::Icons::icon(chainModeIconName(mode), chainModeColor(mode), _size).pixmap(_size, _size));
}

// ---- ChainTimelineArrow ----------------------------------------------------------------------

ChainTimelineArrow::ChainTimelineArrow(bool arrowHead, QWidget* parent) : QWidget(parent), _arrowHead(arrowHead) {
    setObjectName(QStringLiteral("chainTimelineArrow"));
    setFixedWidth(kWidth);
    setMinimumHeight(24);
}

void ChainTimelineArrow::setArrowHead(bool arrowHead) {
    if (arrowHead == _arrowHead) return;
    _arrowHead = arrowHead;
    update();
}

void ChainTimelineArrow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = ui::schemeOfPalette(palette()).onSurface;
    QPen line(ink, 2, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(line);
    const qreal x = width() / 2.0;
    const qreal bottom = height();
    painter.drawLine(QPointF(x, 0), QPointF(x, _arrowHead ? bottom - 6 : bottom));
    if (!_arrowHead) return;
    QPen head(ink, 2, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    painter.setPen(head);
    const qreal tip = bottom - 6;
    QPainterPath v;
    v.moveTo(0, tip - 8);
    v.lineTo(x, tip);
    v.lineTo(width(), tip - 8);
    painter.drawPath(v);
}

// ---- ChainModeButton -------------------------------------------------------------------------

ChainModeButton::ChainModeButton(state::Container& container, ChainType type, QWidget* parent)
    : QAbstractButton(parent), _container(container), _type(type) {
    setObjectName(QStringLiteral("chainModeButton.") + chainTypeName(type));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(32);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 8, 0);
    row->setSpacing(6);
    _icon = new ChainModeIcon(ChainMode::warp, kModeIconSize, this);
    _label = new CustomTextScroll(QString(), this);
    _label->setObjectName(QStringLiteral("chainModeLabel"));
    _label->setProperty("role", QStringLiteral("labelMedium"));
    _arrow = new QLabel(this);
    _arrow->setFixedSize(kModeIconSize, kModeIconSize);
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    row->addWidget(_label, 1, Qt::AlignVCenter);
    row->addWidget(_arrow, 0, Qt::AlignVCenter);

    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        if (next.hasValue()) _texts = next.requireValue();
        render(false);
    });
    state::observe(this, container, ChainOptions::chainStatus, [this](const auto&, const auto&) { render(true); });
    state::observe(this, container, modePreferenceOf(type), [this](const auto&, const auto&) { render(true); });
}

QString ChainModeButton::label() const { return _label->text(); }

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
    _label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(_ink)));
    _arrow->setPixmap(ui::Icons::icon(QStringLiteral("arrow_drop_down"), _ink, kModeIconSize).pixmap(kModeIconSize, kModeIconSize));

    const int ms = ui::Animations::ms(kBackgroundChange);
    if (_fade) _fade->stop();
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
    if (event->type() == QEvent::PaletteChange && _rendered) render(false);
    QAbstractButton::changeEvent(event);
}

void ChainModeButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(pill, _background);
    if (hasFocus()) {
        painter.setPen(QPen(_ink, 2));
        painter.drawPath(pill);
    }
}

// ---- ChainModeMenu ---------------------------------------------------------------------------

ChainModeMenu::ChainModeMenu(state::Container& container, ChainType type, QWidget* parent)
    : QWidget(parent), _container(container), _type(type) {
    setObjectName(QStringLiteral("chainModeMenu.") + chainTypeName(type));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    state::Container* c = &container;
    std::vector<ui::AdaptiveMenuItem> items;
    const QColor ink = palette().color(QPalette::WindowText);
    items.push_back({QStringLiteral("Disable"), ui::Icons::icon(QStringLiteral("block"), ink, kModeIconSize), false,
                     ui::AdaptiveMenuItem::action([c, type] { chooseChainMode(*c, type, std::nullopt); }), std::nullopt});
    for (ChainMode mode : {ChainMode::psiphon, ChainMode::warp, ChainMode::profile}) {
        items.push_back({QString(), ui::Icons::icon(chainModeIconName(mode), chainModeColor(mode), kModeIconSize), false,
                         ui::AdaptiveMenuItem::action([c, type, mode] { chooseChainMode(*c, type, mode); }), std::nullopt});
    }
    _menu = new ui::AdaptiveMenu(std::move(items),
                                 [this](QWidget* at, std::function<void()> toggle) -> QWidget* {
                                     _button = new ChainModeButton(_container, _type, at);
                                     connect(_button, &QAbstractButton::clicked, _button, [toggle] { toggle(); });
                                     return _button;
                                 },
                                 this);
    _menu->menu()->setObjectName(QStringLiteral("chainModeMenuList.") + chainTypeName(type));
    row->addWidget(_button);
    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        if (!next.hasValue()) return;
        _texts = next.requireValue();
        rebuild();
    });
}

void ChainModeMenu::rebuild() {
    const TextLookup texts = textLookup(_texts);
    const auto actions = _menu->menu()->actions();
    if (actions.size() < 4) return;
    actions[0]->setText(texts(QStringLiteral("common.disable")));
    actions[0]->setObjectName(QStringLiteral("disable"));
    const ChainMode modes[] = {ChainMode::psiphon, ChainMode::warp, ChainMode::profile};
    for (int i = 0; i < 3; ++i) {
        actions[i + 1]->setText(present(modes[i], texts));
        actions[i + 1]->setObjectName(QString::fromLatin1(optionEntry(modes[i]).name.data(), qsizetype(optionEntry(modes[i]).name.size())));
    }
}

// ---- ChainTimelineHeader ---------------------------------------------------------------------

ChainTimelineHeader::ChainTimelineHeader(state::Container& container, ChainTimelineLevel level, QWidget* parent)
    : QWidget(parent), _container(container), _level(level) {
    setObjectName(QStringLiteral("chainTimelineHeader.") + chainTimelineLevelName(level));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    // Spacing items, unlike a layout's margins, change sides with the layout's direction.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addSpacing(8);
    _icon = new QLabel(this);
    _icon->setFixedSize(20, 20);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("title"));
    _title->setProperty("role", QStringLiteral("titleMedium"));
    _title->setTextFormat(Qt::PlainText);
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _finalIp = new QLabel(this);
    _finalIp->setObjectName(QStringLiteral("finalIp"));
    _finalIp->setProperty("role", QStringLiteral("labelMedium"));
    _finalIp->setTextFormat(Qt::PlainText);
    _finalIpEffect = new QGraphicsOpacityEffect(_finalIp);
    _finalIpEffect->setOpacity(0.0);
    _finalIp->setGraphicsEffect(_finalIpEffect);
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    row->addWidget(_title, 1, Qt::AlignVCenter);
    row->addWidget(_finalIp, 0, Qt::AlignVCenter);
    if (const auto type = chainTypeOf(level)) {
        _menu = new ChainModeMenu(container, *type, this);
        row->addWidget(_menu, 0, Qt::AlignVCenter);
    } else {
        row->addSpacing(12);
    }
    restyle();

    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        if (!next.hasValue()) return;
        _texts = next.requireValue();
        retranslate();
    });
    state::observe(this, container, ChainOptions::chainStatus, [this](const auto&, const ChainStatus& status) {
        showFinalIp(showsFinalIp(_level, status), _placed);
        _placed = true;
    });
}

void ChainTimelineHeader::retranslate() {
    _title->setText(present(_level, textLookup(_texts)).first);
    _finalIp->setText(textLookup(_texts)(QStringLiteral("pages.settings.chain.finalIp")));
}

void ChainTimelineHeader::restyle() {
    const ui::ColorScheme scheme = ui::schemeOfPalette(palette());
    _icon->setPixmap(ui::Icons::icon(chainTimelineLevelIcon(_level), scheme.onSurfaceVariant, 20).pixmap(20, 20));
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(scheme.onSurface)));
    _finalIp->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(ChainConst::finalIpColor(scheme.dark))));
    update();
}

void ChainTimelineHeader::showFinalIp(bool shown, bool animate) {
    if (shown == _finalIpShown && _placed) return;
    _finalIpShown = shown;
    const int ms = animate ? ui::Animations::ms(kFinalIpFade) : 0;
    const double target = shown ? 1.0 : 0.0;
    if (ms == 0) {
        _finalIpEffect->setOpacity(target);
        return;
    }
    auto* fade = new QPropertyAnimation(_finalIpEffect, "opacity", this);
    fade->setDuration(ms);
    fade->setStartValue(_finalIpEffect->opacity());
    fade->setEndValue(target);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void ChainTimelineHeader::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) restyle();
    QWidget::changeEvent(event);
}

void ChainTimelineHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::ColorScheme scheme = ui::schemeOfPalette(palette());
    const QColor fill = scheme.dark ? scheme.surfaceContainerHigh : QColor(0, 0, 0, 31);
    // Square on the start side, fully round on the end side.
    const QRectF box(rect());
    const qreal r = box.height() / 2;
    QPainterPath shape;
    if (layoutDirection() == Qt::RightToLeft) {
        shape.moveTo(box.right(), box.top());
        shape.lineTo(box.left() + r, box.top());
        shape.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 90, 180);
        shape.lineTo(box.right(), box.bottom());
    } else {
        shape.moveTo(box.left(), box.top());
        shape.lineTo(box.right() - r, box.top());
        shape.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -180);
        shape.lineTo(box.left(), box.bottom());
    }
    shape.closeSubpath();
    painter.fillPath(shape, fill);
}

// ---- ChainTimeline ---------------------------------------------------------------------------

ChainTimeline::ChainTimeline(state::Container& container, ChainTimelineLevel level, std::vector<QWidget*> children, QWidget* parent)
    : QWidget(parent), _level(level) {
    setObjectName(QStringLiteral("chainTimeline.") + chainTimelineLevelName(level));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _header = new ChainTimelineHeader(container, level, this);
    column->addWidget(_header);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The connector under the header's icon, on the leading side in either direction.
    row->addSpacing(10);
    _arrow = new ChainTimelineArrow(hasArrowHead(level), this);
    row->addWidget(_arrow);
    auto* body = new QVBoxLayout();
    body->setContentsMargins(0, 8, 0, 8);
    body->setSpacing(8);
    if (level != ChainTimelineLevel::mainProfile) {
        _description = new QLabel(this);
        _description->setObjectName(QStringLiteral("description"));
        _description->setTextFormat(Qt::PlainText);
        _description->setWordWrap(true);
        _description->setProperty("role", QStringLiteral("hint"));
        body->addWidget(_description);
        state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
            if (next.hasValue()) _description->setText(present(_level, textLookup(next.requireValue())).second);
        });
    }
    for (QWidget* child : children) {
        child->setParent(this);
        body->addWidget(child);
    }
    row->addLayout(body, 1);
    column->addLayout(row, 1);
}

// ---- ChainTimelineView -----------------------------------------------------------------------

ChainTimelineView::ChainTimelineView(state::Container& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chainTimelineView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (ChainTimelineLevel level : kChainTimelineLevels) {
        auto* timeline = new ChainTimeline(container, level, {}, this);
        _levels.push_back(timeline);
        column->addWidget(timeline);
    }
    column->addStretch(1);
}

ChainTimeline* ChainTimelineView::level(ChainTimelineLevel level) const { return _levels[std::size_t(level)]; }

}  // namespace zarvo

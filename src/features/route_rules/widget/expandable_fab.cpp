/*
 * Draws a round button whose menu rows fade and slide in above it over a scrim. One number,
 * `_value`, from 0 (closed) to 1 (open), drives the whole picture: the turn of the plus, the rows
 * and the scrim. `toggle` and `close` set `_open` and start the animation, and its ticks go
 * through `setValue`, which lays out and repaints. `_open` therefore tells where the menu is
 * heading and `_value` how far it has come, and the two differ while it moves.
 */
#include "features/route_rules/widget/expandable_fab.h"

#include "features/route_rules/widget/tinted_button.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"
#include "ui/theme/theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace zarvo {

namespace {

constexpr std::chrono::milliseconds kFabAnimation{ExpandableFab::kDurationMs};
constexpr int kFabSize = 56;

// The main button: a plus turned by up to 135 degrees as the menu opens.
class FabButton final : public QPushButton {
public:
    explicit FabButton(QWidget* parent) : QPushButton(parent) {}
    void setTurn(double radians) {
        _turn = radians;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // With the origin in the middle of the button, the rotation spins the icon in place; its
        // rectangle runs from -12 to 12 around that point.
        painter.translate(rect().center() + QPointF(0.5, 0.5));
        painter.rotate(_turn * 180.0 / std::numbers::pi);
        ui::Icons::icon(QStringLiteral("add"), palette().color(QPalette::ButtonText), 24).paint(&painter, QRect(-12, -12, 24, 24));
    }

private:
    double _turn = 0;
};

// An item's row: presses on it (its label) do nothing and do not reach the scrim.
class FabItemRow final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
};

// Starts fast and settles slowly: 0 stays 0, 0.5 gives 0.875 and 1 stays 1.
double easeOutCubic(double t) { return 1.0 - std::pow(1.0 - t, 3.0); }

}  // namespace

ExpandableFab::ExpandableFab(QWidget* area) : QWidget(area) {
    setObjectName(QStringLiteral("expandableFab"));
    auto* main = new FabButton(this);
    main->setObjectName(QStringLiteral("fabMain"));
    main->setProperty("role", QStringLiteral("fab"));
    main->setFixedSize(kFabSize, kFabSize);
    _main = main;
    connect(_main, &QPushButton::clicked, this, &ExpandableFab::toggle);
    // One animation for the fab's whole life, restarted from where it stands on each toggle.
    _controller = new QVariantAnimation(this);
    _controller->setObjectName(QStringLiteral("fabAnimation"));
    connect(_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // Setting start and end values on a stopped animation can also emit valueChanged. Those
        // values are not steps of the run and would make the menu jump, so they are dropped.
        if (_controller->state() == QAbstractAnimation::Running) setValue(v.toDouble());
    });
    setGeometry(area->rect());
    // Needs `_main` to exist, as it turns and places the button; it also sets the first mask.
    setValue(0);
}

void ExpandableFab::setItems(std::vector<Item> items) {
    const bool sameShape = items.size() == _items.size();
    _items = std::move(items);
    // With an unchanged count the rows are kept and only refilled below, so new texts or actions
    // do not rebuild widgets. The click handlers look up `_items` by index and so run the new
    // action.
    if (!sameShape) {
        for (QWidget* row : _rows) delete row;
        _rows.clear();
        for (std::size_t i = 0; i < _items.size(); ++i) {
            auto* row = new FabItemRow(this);
            row->setObjectName(QStringLiteral("fabItem%1").arg(i));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(12);
            auto* label = new QLabel(row);
            label->setObjectName(QStringLiteral("fabLabel"));
            label->setProperty("role", QStringLiteral("fabLabel"));
            auto* button = new TintedButton(row);
            button->setObjectName(QStringLiteral("fabButton"));
            button->setProperty("role", QStringLiteral("fabItem"));
            button->setFixedSize(48, 40);
            button->setIconSize(QSize(24, 24));
            // Label first and button second, read left to right in either direction.
            row->setLayoutDirection(Qt::LeftToRight);
            line->addWidget(label);
            line->addWidget(button);
            connect(button, &QPushButton::clicked, this, [this, i] {
                // The menu starts to close before the action runs, whatever the action then opens.
                close();
                if (i < _items.size() && _items[i].action) _items[i].action();
            });
            // `relayout` casts the row's effect to this type without a check, so each row must get
            // one here.
            row->setGraphicsEffect(new QGraphicsOpacityEffect(row));
            _rows.push_back(row);
        }
    }
    for (std::size_t i = 0; i < _items.size(); ++i) {
        itemLabel(int(i))->setText(_items[i].label);
        auto* button = static_cast<TintedButton*>(itemButton(int(i)));
        button->setIconName(_items[i].icon);
        button->setAccessibleName(_items[i].label);
    }
    relayout();
}

QPushButton* ExpandableFab::itemButton(int i) const {
    return i >= 0 && i < int(_rows.size()) ? _rows[std::size_t(i)]->findChild<QPushButton*>(QStringLiteral("fabButton")) : nullptr;
}

QLabel* ExpandableFab::itemLabel(int i) const {
    return i >= 0 && i < int(_rows.size()) ? _rows[std::size_t(i)]->findChild<QLabel*>(QStringLiteral("fabLabel")) : nullptr;
}

void ExpandableFab::toggle() {
    _open = !_open;
    animateTo(_open ? 1.0 : 0.0);
}

void ExpandableFab::close() {
    if (!_open) return;
    _open = false;
    animateTo(0.0);
}

void ExpandableFab::animateTo(double target) {
    // A toggle during a run turns round from the current `_value` rather than from an end.
    _controller->stop();
    const int ms = ui::Animations::ms(kFabAnimation);
    if (ms == 0) {
        setValue(target);
        return;
    }
    // The time shrinks with the distance left: closing from 0.4 with a full time of 250 ms takes
    // 101 ms. The extra 1 keeps the duration above zero.
    _controller->setDuration(int(ms * std::abs(target - _value)) + 1);
    _controller->setStartValue(_value);
    _controller->setEndValue(target);
    _controller->start();
}

void ExpandableFab::setValue(double value) {
    _value = value;
    static_cast<FabButton*>(_main)->setTurn(0.75 * std::numbers::pi * value);
    relayout();
    update();
}

void ExpandableFab::relayout() {
    const bool rtl = isRightToLeft();
    _main->move(rtl ? 16 : width() - 16 - kFabSize, height() - 16 - kFabSize);
    const int n = int(_rows.size());
    for (int i = 0; i < n; ++i) {
        QWidget* row = _rows[std::size_t(i)];
        row->adjustSize();
        // Rows are staggered from the top down. With three rows, row 2 (the highest) runs from 0
        // to 0.6 and row 0 (next to the main button) from 0.2 to 0.8, so at `_value` 0.5 row 0 is
        // halfway and its eased opacity is about 0.875.
        const double start = (n - 1 - i) * 0.1;
        const double end = std::min(start + 0.6, 1.0);
        const double t = easeOutCubic(std::clamp((_value - start) / (end - start), 0.0, 1.0));
        static_cast<QGraphicsOpacityEffect*>(row->graphicsEffect())->setOpacity(t);
        // Row 0 ends 84 px above the bottom edge, 12 px clear of the main button (16 margin + 56
        // size), and each further row sits 52 px higher.
        const int bottom = height() - (84 + 52 * i);
        // A row starts 20 px below its place and rises into it as `t` reaches 1.
        row->move(rtl ? 20 : width() - 20 - row->width(), bottom - row->height() + int(std::lround((1.0 - t) * 20)));
        // An invisible row is hidden as well, so that it cannot take clicks.
        row->setVisible(t > 0);
    }
    // Closed, only the main button takes the pointer; otherwise the scrim covers the area.
    if (_value <= 0 && !_open)
        setMask(QRegion(_main->geometry()));
    else
        clearMask();
}

void ExpandableFab::paintEvent(QPaintEvent*) {
    if (_value <= 0) return;
    QPainter painter(this);
    // Half opaque at most: a `_value` of 1 gives alpha 128.
    painter.fillRect(rect(), ui::withAlpha(ui::schemeOfPalette(palette()).scrim, int(std::lround(255 * 0.5 * _value))));
}

void ExpandableFab::mousePressEvent(QMouseEvent* event) {
    // A press on the scrim closes the menu.
    if (_open) close();
    // Accepted even while the menu is already closing, so a press on the fading scrim does not
    // reach the area behind it.
    event->accept();
}

bool ExpandableFab::event(QEvent* event) {
    // Positions depend on both the size and the direction, so either change places everything
    // anew.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::Resize) relayout();
    return QWidget::event(event);
}

}  // namespace zarvo

/*
 * Shows key-value chips in one row that scrolls sideways under two overlaid arrow buttons. The
 * hidden horizontal scroll bar holds the position: arrows and animation move it, and its signals
 * lead to updateFlags, which shows or hides the arrows. setValues reuses the chip labels and
 * leaves the scroll position alone, so jumpToStart is the call for a return to the start. The text
 * helpers at the top need no widget and serve painted chips as well.
 */
#include "features/route_rules/widget/setting_detail_chips.h"

#include "features/route_rules/widget/setting_row_parts.h"
#include "features/route_rules/widget/tinted_button.h"
#include "ui/theme/theme.h"

#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <chrono>

namespace zarvo {

namespace {

constexpr std::chrono::milliseconds kScrollAnimation{500};
constexpr int kShortenAbove = 20;
constexpr int kShortenKeep = 10;

}  // namespace

// Shortening comes before the lookup, so the map is searched with the shortened form, and a text
// found there is shown in full. At 20 characters a text stays whole; one of 40 becomes 10 + 3 + 10
// = 23.
QString chipText(const QString& text, bool shorten, const QHash<QString, QString>& texts) {
    QString shown = text;
    if (shorten && shown.size() > kShortenAbove)
        shown = shown.left(kShortenKeep) + QStringLiteral("...") + shown.right(kShortenKeep);
    const auto found = texts.constFind(shown);
    return found != texts.cend() ? *found : shown;
}

// A chip with the key "domain" and the value "3", neither in the map, reads "domain | 3". Without
// a key only the value is shown.
QString chipLabel(const ChipValue& chip, bool shorten, const QHash<QString, QString>& texts) {
    const QString value = chipText(chip.value, shorten, texts);
    if (!chip.key) return value;
    return chipText(*chip.key, shorten, texts) + QStringLiteral(" | ") + value;
}

SettingDetailChips::SettingDetailChips(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingDetailChips"));
    setFixedHeight(kHeight);
    _area = new QScrollArea(this);
    _area->setObjectName(QStringLiteral("chipArea"));
    _area->setProperty("role", QStringLiteral("chipStrip"));
    _area->setFrameShape(QFrame::NoFrame);
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row follows its chips' sizes (they change once the style is applied); wider than the
    // strip, it scrolls.
    _area->setWidgetResizable(true);
    _area->setFocusPolicy(Qt::NoFocus);
    _row = new QWidget();
    _rowLayout = new QHBoxLayout(_row);
    _rowLayout->setContentsMargins(16, 0, 16, 0);
    _rowLayout->setSpacing(8);
    // The stretch stays the last item: it takes up spare room so that the chips gather at the
    // reading start, and setValues inserts in front of it.
    _rowLayout->addStretch(1);
    // The area takes ownership of the row. The layout is already installed by now, as QScrollArea
    // requires.
    _area->setWidget(_row);

    // The buttons are children of this widget, not of the scrolled row, so they stay in place
    // while the chips move.
    const auto makeButton = [this](const QString& name) {
        auto* button = new TintedButton(this);
        button->setObjectName(name);
        button->setFixedSize(48, 24);
        button->setFocusPolicy(Qt::NoFocus);
        button->hide();
        return button;
    };
    _back = makeButton(QStringLiteral("scrollBack"));
    _forward = makeButton(QStringLiteral("scrollForward"));
    connect(_back, &QPushButton::clicked, this, &SettingDetailChips::scrollToStart);
    connect(_forward, &QPushButton::clicked, this, &SettingDetailChips::scrollToEnd);
    placeButtons();

    QScrollBar* bar = _area->horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &SettingDetailChips::updateFlags);
    // The range changes when chips or the widget change size, often with the value unchanged, so
    // the value signal alone would leave the arrows stale.
    connect(bar, &QScrollBar::rangeChanged, this, &SettingDetailChips::updateFlags);
    updateFlags();
}

void SettingDetailChips::setValues(const std::vector<ChipValue>& values, const QHash<QString, QString>& texts, bool shorten) {
    // Only the shape's change adds or removes chips; the texts are set in place.
    while (_chips.size() > values.size()) {
        // Deleting the label also takes it out of the layout.
        delete _chips.back();
        _chips.pop_back();
    }
    while (_chips.size() < values.size()) {
        auto* chip = setting_rows::plainLabel(_row);
        chip->setObjectName(QStringLiteral("detailChip"));
        chip->setProperty("role", QStringLiteral("chip"));
        chip->setFixedHeight(24);
        _rowLayout->insertWidget(_rowLayout->count() - 1, chip);
        // A child added to a parent that is already visible stays hidden until it is shown.
        chip->show();
        _chips.push_back(chip);
    }
    for (std::size_t i = 0; i < values.size(); ++i) _chips[i]->setText(chipLabel(values[i], shorten, texts));
    // Lays the chips out now instead of on a later event; a range change that still follows
    // reaches updateFlags through the signal.
    _rowLayout->activate();
    updateFlags();
}

QStringList SettingDetailChips::chipTexts() const {
    QStringList out;
    for (const QLabel* chip : _chips) out << chip->text();
    return out;
}

void SettingDetailChips::animateTo(int target) {
    QScrollBar* bar = _area->horizontalScrollBar();
    // Clamped first, so the animation does not spend its time on a stretch the bar cannot travel.
    target = std::clamp(target, bar->minimum(), bar->maximum());
    if (_animation) _animation->stop();
    const int ms = ui::Animations::ms(kScrollAnimation);
    // With no duration the bar jumps straight to the target and no animation is created.
    if (ms == 0) {
        bar->setValue(target);
        return;
    }
    if (!_animation) {
        // Made on the first scroll and reused from then on.
        _animation = new QVariantAnimation(this);
        _animation->setEasingCurve(QEasingCurve::InOutCubic);
        connect(_animation, &QVariantAnimation::valueChanged, bar, [this, bar](const QVariant& v) {
            // Setting new start and end values can report a value before the run begins; the check
            // keeps that from moving the bar.
            if (_animation->state() == QAbstractAnimation::Running) bar->setValue(v.toInt());
        });
    }
    _animation->setDuration(ms);
    // Starts from where the bar stands, so interrupting a scroll causes no jump.
    _animation->setStartValue(bar->value());
    _animation->setEndValue(target);
    _animation->start();
}

// "Back" and "forward" follow the reading direction: in a right-to-left layout the strip starts
// at the right, where the scroll bar's value is at its maximum.
void SettingDetailChips::scrollToStart() {
    // The step counts from the present position, even in mid-scroll, so a quick second press does
    // not add to the earlier target.
    const int current = _area->horizontalScrollBar()->value();
    animateTo(isRightToLeft() ? current + kStep : current - kStep);
}

void SettingDetailChips::scrollToEnd() {
    const int current = _area->horizontalScrollBar()->value();
    animateTo(isRightToLeft() ? current - kStep : current + kStep);
}

void SettingDetailChips::jumpToStart() {
    // A running animation would otherwise move the bar away again with its next value.
    if (_animation) _animation->stop();
    QScrollBar* bar = _area->horizontalScrollBar();
    bar->setValue(isRightToLeft() ? bar->maximum() : bar->minimum());
}

// Works everything out afresh from the bar, so it can be called at any time. With a range of 0 to
// 300 and the value at 300, left to right allows only back, while right to left allows only
// forward.
void SettingDetailChips::updateFlags() {
    const QScrollBar* bar = _area->horizontalScrollBar();
    if (bar->maximum() <= bar->minimum()) {
        _canBack = _canForward = false;
    } else {
        const bool atMin = bar->value() <= bar->minimum();
        const bool atMax = bar->value() >= bar->maximum();
        _canBack = isRightToLeft() ? !atMax : !atMin;
        _canForward = isRightToLeft() ? !atMin : !atMax;
    }
    _back->setVisible(_canBack);
    _forward->setVisible(_canForward);
}

void SettingDetailChips::placeButtons() {
    const int y = (height() - _back->height()) / 2;
    const bool rtl = isRightToLeft();
    // The arrows point the way the strip moves; each rounds the corners that face the middle.
    const auto style = [](TintedButton* button, bool atLeft) {
        const QString role = atLeft ? QStringLiteral("scrollBtnLeft") : QStringLiteral("scrollBtnRight");
        // Restyling happens only when a button's side changes, not on each resize. Style sheet
        // rules that match a property are not applied again by themselves, hence the unpolish and
        // polish.
        if (button->property("role").toString() != role) {
            button->setProperty("role", role);
            button->setIconName(atLeft ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), 18);
            button->style()->unpolish(button);
            button->style()->polish(button);
        }
    };
    style(_back, !rtl);
    style(_forward, rtl);
    _back->move(rtl ? width() - _back->width() : 0, y);
    _forward->move(rtl ? 0 : width() - _forward->width(), y);
    // The scroll area fills the whole widget, so the buttons have to be on top to be seen and
    // clicked.
    _back->raise();
    _forward->raise();
}

void SettingDetailChips::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        placeButtons();
        // A new direction swaps which end of the bar counts as the start, even if its value and
        // range stay the same.
        updateFlags();
    }
}

void SettingDetailChips::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout manages the area, so it is fitted by hand; the buttons come after because the
    // right-hand one depends on the new width.
    _area->setGeometry(rect());
    placeButtons();
    updateFlags();
}

}  // namespace zarvo

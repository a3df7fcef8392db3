/*
 * Builds tappable rows whose clicks start a dialog in a detached coroutine and hand a given answer
 * to the row's callback; the rows don't store that answer, so the owner pushes the new value back
 * through setValue or setValues. The chip strip keeps its position in the hidden horizontal bar of
 * its scroll area: the buttons move that bar, and its signals lead to updateFlags, which shows or
 * hides the buttons. A change of layout direction reaches both the row titles and the strip
 * through changeEvent.
 */
#include "features/route_rules/widget/setting_rows.h"

#include "ui/overlay/dialog_notifier.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widget/elided_label.h"
#include "utils/detached_task.h"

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

// Plain text keeps markup characters in user values literal, and mouse transparency lets a press
// on the label reach the row beneath.
QLabel* plainLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

QString chipText(const QString& text, bool shorten, const QHash<QString, QString>& texts) {
    QString shown = text;
    // A text of 20 characters stays whole; one of 30 becomes 10 + 3 + 10 = 23.
    if (shorten && shown.size() > kShortenAbove)
        shown = shown.left(kShortenKeep) + QStringLiteral("...") + shown.right(kShortenKeep);
    // The lookup uses the text as shortened, so with shortening on, a longer text matches an entry
    // stored under its shortened form.
    const auto found = texts.constFind(shown);
    return found != texts.cend() ? *found : shown;
}

QString chipLabel(const ChipValue& chip, bool shorten, const QHash<QString, QString>& texts) {
    const QString value = chipText(chip.value, shorten, texts);
    if (!chip.key) return value;
    // Key and value are shortened and looked up separately, so with no entries in the texts two
    // parts of 30 characters give 23 + 3 + 23 = 49.
    return chipText(*chip.key, shorten, texts) + QStringLiteral(" | ") + value;
}

void TintedButton::setIconName(const QString& name, int size) {
    // Name and size are kept because tint has to render the icon again when the colours change.
    _icon = name;
    _size = size;
    setIconSize(QSize(size, size));
    tint();
}

void TintedButton::tint() {
    // Until a name is set there is nothing to render, and early style or palette events pass
    // without effect.
    if (!_icon.isEmpty()) setIcon(ui::Icons::icon(_icon, palette().color(QPalette::ButtonText), _size));
}

void TintedButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) tint();
}

// ---- chips ---------------------------------------------------------------------------------------

SettingDetailChips::SettingDetailChips(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingDetailChips"));
    setFixedHeight(kHeight);
    _area = new QScrollArea(this);
    _area->setObjectName(QStringLiteral("chipArea"));
    _area->setProperty("role", QStringLiteral("chipStrip"));
    _area->setFrameShape(QFrame::NoFrame);
    // A bar that is switched off still keeps its range and value, and the strip uses it as its
    // scroll position.
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row follows its chips' sizes (they change once the style is applied); wider than the
    // strip, it scrolls.
    _area->setWidgetResizable(true);
    // Neither the area nor the buttons take the keyboard focus, so Tab doesn't stop inside the
    // strip.
    _area->setFocusPolicy(Qt::NoFocus);
    _row = new QWidget();
    _rowLayout = new QHBoxLayout(_row);
    _rowLayout->setContentsMargins(16, 0, 16, 0);
    _rowLayout->setSpacing(8);
    // This stretch stays the last item: it takes the spare width and holds a short row of chips at
    // the reading start.
    _rowLayout->addStretch(1);
    // The scroll area takes ownership of the row here.
    _area->setWidget(_row);

    const auto makeButton = [this](const QString& name) {
        // The buttons are children of the strip, not of the scrolled row, so they stay in place
        // while the chips move.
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
    // The range changes when chips or the strip change size, even if the value stays the same;
    // both signals are needed to keep the buttons right.
    connect(bar, &QScrollBar::rangeChanged, this, &SettingDetailChips::updateFlags);
    updateFlags();
}

void SettingDetailChips::setValues(const std::vector<ChipValue>& values, const QHash<QString, QString>& texts, bool shorten) {
    // Only the shape's change adds or removes chips; the texts are set in place.
    while (_chips.size() > values.size()) {
        // Deleting a label also takes it out of its parent and layout; its pointer must leave the
        // vector at once.
        delete _chips.back();
        _chips.pop_back();
    }
    while (_chips.size() < values.size()) {
        auto* chip = plainLabel(_row);
        chip->setObjectName(QStringLiteral("detailChip"));
        chip->setProperty("role", QStringLiteral("chip"));
        chip->setFixedHeight(24);
        // Inserts before the closing stretch: with 3 chips the layout holds 4 items, so the new
        // one goes to index 3.
        _rowLayout->insertWidget(_rowLayout->count() - 1, chip);
        // A layout skips hidden widgets, and a new child starts hidden, so it is shown before the
        // layout is activated.
        chip->show();
        _chips.push_back(chip);
    }
    for (std::size_t i = 0; i < values.size(); ++i) _chips[i]->setText(chipLabel(values[i], shorten, texts));
    // Runs the pending layout now; if the scroll range changes later, rangeChanged refreshes the
    // flags again.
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
    // With a range of 0 to 400, a forward step from 350 aims at 500 and is cut to 400.
    target = std::clamp(target, bar->minimum(), bar->maximum());
    // Stopped first, so an earlier scroll can't keep moving the bar after a new target is set.
    if (_animation) _animation->stop();
    const int ms = ui::Animations::ms(kScrollAnimation);
    if (ms == 0) {
        bar->setValue(target);
        return;
    }
    if (!_animation) {
        // Made on the first scroll and reused from then on.
        _animation = new QVariantAnimation(this);
        _animation->setEasingCurve(QEasingCurve::InOutCubic);
        connect(_animation, &QVariantAnimation::valueChanged, bar, [this, bar](const QVariant& v) {
            // Changing the end values of a stopped animation can emit valueChanged too. After a
            // run from 0 to 150, setting the end to 300 would report 300 at once and jump the bar
            // there; the state check holds that back.
            if (_animation->state() == QAbstractAnimation::Running) bar->setValue(v.toInt());
        });
    }
    _animation->setDuration(ms);
    // Starts from where the bar is now, so an interrupted scroll goes on without a jump.
    _animation->setStartValue(bar->value());
    _animation->setEndValue(target);
    _animation->start();
}

// "Back" and "forward" follow the reading direction: in a right-to-left layout the strip starts
// at the right, where the scroll bar's value is at its maximum.
void SettingDetailChips::scrollToStart() {
    const int current = _area->horizontalScrollBar()->value();
    animateTo(isRightToLeft() ? current + kStep : current - kStep);
}

void SettingDetailChips::scrollToEnd() {
    // The step counts from the current position, not from a running scroll's target: a second
    // click at 60 aims at 210 in a left-to-right layout.
    const int current = _area->horizontalScrollBar()->value();
    animateTo(isRightToLeft() ? current - kStep : current + kStep);
}

void SettingDetailChips::jumpToStart() {
    // A running animation would otherwise overwrite the position set below on its next tick.
    if (_animation) _animation->stop();
    QScrollBar* bar = _area->horizontalScrollBar();
    bar->setValue(isRightToLeft() ? bar->maximum() : bar->minimum());
}

void SettingDetailChips::updateFlags() {
    const QScrollBar* bar = _area->horizontalScrollBar();
    // An empty range means that the chips fit, so neither direction is offered.
    if (bar->maximum() <= bar->minimum()) {
        _canBack = _canForward = false;
    } else {
        const bool atMin = bar->value() <= bar->minimum();
        const bool atMax = bar->value() >= bar->maximum();
        // In a right-to-left layout with a range of 0 to 400, the value 400 is the start: back is
        // off and forward is on.
        _canBack = isRightToLeft() ? !atMax : !atMin;
        _canForward = isRightToLeft() ? !atMin : !atMax;
    }
    _back->setVisible(_canBack);
    _forward->setVisible(_canForward);
}

void SettingDetailChips::placeButtons() {
    // With the strip 32 high and a button 24, y is 4.
    const int y = (height() - _back->height()) / 2;
    const bool rtl = isRightToLeft();
    // The arrows point the way the strip moves; each rounds the corners that face the middle.
    const auto style = [](TintedButton* button, bool atLeft) {
        const QString role = atLeft ? QStringLiteral("scrollBtnLeft") : QStringLiteral("scrollBtnRight");
        // This runs on each resize, so the restyling is limited to a button whose side has
        // changed; on the first call both have no role yet.
        if (button->property("role").toString() != role) {
            button->setProperty("role", role);
            button->setIconName(atLeft ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), 18);
            // Style sheet rules that select on a property are matched again when the widget is
            // polished, not when the property is set.
            button->style()->unpolish(button);
            button->style()->polish(button);
        }
    };
    style(_back, !rtl);
    style(_forward, rtl);
    _back->move(rtl ? width() - _back->width() : 0, y);
    _forward->move(rtl ? 0 : width() - _forward->width(), y);
    // Lifts the buttons above the scroll area, which fills the whole strip.
    _back->raise();
    _forward->raise();
}

void SettingDetailChips::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        // Both depend on the direction: the buttons swap sides, and the two ends of the bar swap
        // meaning.
        placeButtons();
        updateFlags();
    }
}

void SettingDetailChips::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The strip has no layout of its own, so the area is sized by hand. This comes before
    // updateFlags because a new width can change the scroll range.
    _area->setGeometry(rect());
    placeButtons();
    updateFlags();
}

// ---- rows ----------------------------------------------------------------------------------------

SettingRow::SettingRow(QString title, QWidget* parent) : QPushButton(parent) {
    setProperty("role", QStringLiteral("settingRow"));
    setMinimumHeight(ui::sizes::rowMinHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // SettingGenericList casts the row's layout back to QVBoxLayout, so this type must stay in
    // step with it.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(2);
    _title = plainLabel(this);
    _title->setObjectName(QStringLiteral("rowTitle"));
    _title->setText(title);
    // A value: one line, cut with an ellipsis at its end when it does not fit.
    _subtitle = new ui::ElidedLabel(QString(), this);
    _subtitle->setObjectName(QStringLiteral("rowSubtitle"));
    _subtitle->setProperty("role", QStringLiteral("hint"));
    _subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(_title);
    column->addWidget(_subtitle);
    setAccessibleName(title);
    alignTexts();
}

QString SettingRow::title() const { return _title->text(); }
QString SettingRow::subtitle() const { return _subtitle->text(); }

void SettingRow::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) alignTexts();
}

void SettingRow::alignTexts() {
    // Texts start at the reading start of the page, whatever their own direction.
    const Qt::Alignment align = (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    _title->setAlignment(align);
}

QSize SettingRow::sizeHint() const {
    const QSize content = layout() ? layout()->sizeHint() : QPushButton::sizeHint();
    // Content shorter than the minimum row height is raised to it; taller content sets the height
    // itself.
    return {content.width(), std::max(content.height(), ui::sizes::rowMinHeight)};
}

// Gives up the width but keeps the full height, so a narrow parent cuts texts sideways and not in
// height.
QSize SettingRow::minimumSizeHint() const { return {0, sizeHint().height()}; }

void SettingRow::setTitle(const QString& title) {
    _title->setText(title);
    setAccessibleName(title);
}

void SettingRow::setSubtitleText(const QString& text) {
    _subtitle->setText(text);
    setAccessibleDescription(text);
}

SettingText::SettingText(state::Container& container, QString title, QWidget* parent)
    : SettingRow(std::move(title), parent), _container(container) {
    connect(this, &QPushButton::clicked, this, [this] {
        // The values come in as parameters because the coroutine outlives the click handler; a
        // captured this could dangle once it resumes.
        auto pick = [](state::Container& c, QString title, QString value, QPointer<SettingText> row) -> QCoro::Task<> {
            auto asked = c.read(ui::dialogNotifierProvider)->showSettingText(title, nullptr, value);
            const std::optional<QString> text = co_await asked;
            // No answer, a row destroyed meanwhile or an unset callback each end the task without
            // effect.
            if (text && row && row->onChanged) row->onChanged(*text);
        };
        // Passes the raw value, so a row showing its placeholder opens the dialog with an empty
        // text.
        startDetached(pick(_container, this->title(), _value, QPointer<SettingText>(this)));
    });
}

void SettingText::setValue(const QString& value, const QString& emptyText) {
    _value = value;
    setSubtitleText(value.isEmpty() ? emptyText : value);
}

SettingRadio::SettingRadio(state::Container& container, QString title, QStringList options, QString defaultValue,
                           QWidget* parent)
    : SettingRow(std::move(title), parent), _container(container), _options(std::move(options)),
      _default(std::move(defaultValue)) {
    connect(this, &QPushButton::clicked, this, [this] {
        auto pick = [](state::Container& c, QString title, QStringList options, QString selected, QString reset,
                       QHash<QString, QString> texts, QPointer<SettingRadio> row) -> QCoro::Task<> {
            // The default travels along as the reset value, apart from the current selection.
            auto asked = c.read(ui::dialogNotifierProvider)->showSettingRadio<QString>(title, options, selected, reset, texts);
            const std::optional<QString> chosen = co_await asked;
            if (chosen && row && row->onChanged) row->onChanged(*chosen);
        };
        startDetached(pick(_container, this->title(), _options, _selected, _default, _texts, QPointer<SettingRadio>(this)));
    });
}

void SettingRadio::setValue(const QString& selected, const QHash<QString, QString>& texts) {
    _selected = selected;
    _texts = texts;
    // A value without an entry in the texts is shown by its own name.
    setSubtitleText(texts.value(selected, selected));
}

SettingCheckbox::SettingCheckbox(state::Container& container, QString title, QWidget* parent)
    : SettingRow(std::move(title), parent), _container(container) {
    connect(this, &QPushButton::clicked, this, [this] {
        auto pick = [](state::Container& c, QString title, QStringList selected, QHash<QString, QString> texts,
                       QPointer<SettingCheckbox> row) -> QCoro::Task<> {
            auto asked = c.read(ui::dialogNotifierProvider)->showSettingCheckbox(title, selected, texts);
            const std::optional<QStringList> chosen = co_await asked;
            if (chosen && row && row->onChanged) row->onChanged(*chosen);
        };
        // The selection and texts are copied at the click, so a later setValues doesn't alter what
        // an open dialog was given.
        startDetached(pick(_container, this->title(), _selected, _texts, QPointer<SettingCheckbox>(this)));
    });
}

QString SettingCheckbox::joined(const QStringList& selected, const QHash<QString, QString>& texts, const QString& emptyText) {
    // The entry under the empty name has priority over emptyText.
    if (selected.isEmpty()) return texts.value(QString(), emptyText);
    QStringList shown;
    // With "a" mapped to "A" and "b" unmapped, the selection a, b reads "A, b".
    for (const QString& value : selected) shown << texts.value(value, value);
    return shown.join(QStringLiteral(", "));
}

void SettingCheckbox::setValues(const QStringList& selected, const QHash<QString, QString>& texts, const QString& emptyText) {
    _selected = selected;
    _texts = texts;
    setSubtitleText(joined(selected, texts, emptyText));
}

SettingGenericList::SettingGenericList(QString title, bool shortenValues, QWidget* parent)
    : SettingRow(std::move(title), parent), _shorten(shortenValues) {
    // The count stands at the end of the title's line; the chips replace the subtitle.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->removeWidget(_title);
    column->removeWidget(_subtitle);
    // The subtitle stays alive but hidden, since the base class still holds and uses its pointer.
    _subtitle->hide();
    auto* line = new QHBoxLayout();
    line->addWidget(_title, 1);
    _count = plainLabel(this);
    _count->setObjectName(QStringLiteral("rowCount"));
    line->addWidget(_count);
    column->addLayout(line);
    // The title's line carries the side margins instead, leaving the strip the row's full width.
    column->setContentsMargins(0, 8, 0, 0);
    line->setContentsMargins(16, 4, 16, 4);
    _chips = new SettingDetailChips(this);
    column->addWidget(_chips);
    column->addSpacing(8);
    _chips->hide();
}

void SettingGenericList::setValues(const QStringList& values) {
    _count->setText(QString::number(values.size()));
    std::vector<ChipValue> chips;
    chips.reserve(values.size());
    // Without a key, chipLabel returns the value alone, with no " | ".
    for (const QString& value : values) chips.push_back({std::nullopt, value});
    _chips->setValues(chips, {}, _shorten);
    _chips->setVisible(!values.isEmpty());
    // The accessible description is the count, not the values.
    setAccessibleDescription(_count->text());
}

QString SettingGenericList::countText() const { return _count->text(); }

SettingDivider::SettingDivider(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingDivider"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 16, 4);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setProperty("role", QStringLiteral("divider"));
    line->setFixedHeight(1);
    row->addWidget(line);
}

SettingDivider::SettingDivider(const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingDivider"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(0);
    const auto line = [this] {
        auto* l = new QFrame(this);
        l->setFrameShape(QFrame::HLine);
        l->setProperty("role", QStringLiteral("divider"));
        l->setFixedHeight(1);
        return l;
    };
    row->addWidget(line(), 1);
    row->addSpacing(8);
    auto* icon = new QLabel(this);
    // The colour is fixed here and doesn't follow the palette.
    icon->setPixmap(ui::Icons::icon(QStringLiteral("warning"), QColor(0xFF, 0xC1, 0x07), 16).pixmap(16, 16));
    row->addWidget(icon);
    row->addSpacing(2);
    auto* label = plainLabel(this);
    label->setObjectName(QStringLiteral("dividerTitle"));
    label->setProperty("role", QStringLiteral("titleSmall"));
    label->setText(title);
    row->addWidget(label);
    row->addSpacing(8);
    // Has the same stretch as the first line, which keeps the title in the middle.
    row->addWidget(line(), 1);
}

}  // namespace zarvo

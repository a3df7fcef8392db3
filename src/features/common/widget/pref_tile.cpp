/*
 * Builds a settings row as a push button with its own layout: an icon, then a stretching column
 * with the title above the subtitle. A subclass's constructor sets up its row and calls
 * watchTexts() last; from then on each arrival of texts fills the title and hands control to the
 * subclass's refresh(), which supplies the subtitle and icon. The size functions ask the layout
 * rather than the button, with the minimum height as the floor.
 */
#include "features/common/widget/pref_tile.h"

#include "core/localization/translations_provider.h"
#include "core/state/view_subscription.h"
#include "ui/texts.h"
#include "ui/theme/icons.h"
#include "ui/widget/elided_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace zarvo {

PrefTile::PrefTile(state::Container& container, QString titleKey, QWidget* parent)
    : QPushButton(parent), _container(container), _titleKey(std::move(titleKey)) {
    setProperty("role", QStringLiteral("tile"));
    setMinimumHeight(56);
    // Taller than a button when its texts wrap.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(16);
    _icon = new QLabel(this);
    row->addWidget(_icon);
    auto* column = new QVBoxLayout();
    _column = column;
    column->setSpacing(2);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("tileTitle"));
    _subtitle = new QLabel(this);
    _subtitle->setObjectName(QStringLiteral("tileSubtitle"));
    _subtitle->setProperty("role", QStringLiteral("hint"));
    _subtitle->setTextFormat(Qt::PlainText);
    _subtitle->setWordWrap(true);
    column->addWidget(_title);
    column->addWidget(_subtitle);
    row->addLayout(column, 1);
    // The labels cover most of the button, so mouse events have to pass through them for the whole
    // row to react as one.
    for (QLabel* label : {_icon, _title, _subtitle}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    alignTexts();
}

// The wrapped label gets the text even while the one-line label stands in for it, because
// subtitle() reads from there.
void PrefTile::setSubtitle(const QString& text) {
    _subtitle->setText(text);
    if (_value) _value->setText(text);
}

void PrefTile::showSubtitleAsValue() {
    if (_value) return;
    _value = new ui::ElidedLabel(_subtitle->text(), this);
    _value->setObjectName(QStringLiteral("tileValue"));
    _value->setProperty("role", QStringLiteral("hint"));
    _value->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A subtitle hidden earlier keeps its value hidden too. The test is isHidden(), since
    // isVisible() is false for every child until the row itself is shown.
    _value->setVisible(!_subtitle->isHidden());
    // Directly under the subtitle, ahead of anything a subclass has already added to the column.
    _column->insertWidget(_column->indexOf(_subtitle) + 1, _value);
    _subtitle->hide();
}

void PrefTile::hideSubtitle() {
    _subtitle->hide();
    if (_value) _value->hide();
}

void PrefTile::alignTexts() {
    // AlignAbsolute keeps Qt from mirroring the side a second time: without it, AlignRight in a
    // right-to-left row would land on the left.
    const Qt::Alignment align = (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    for (int i = 0; i < _column->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(_column->itemAt(i)->widget())) label->setAlignment(align);
}

void PrefTile::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    // The base class has handled the event by now, and the absolute alignment does not follow a
    // new direction by itself.
    if (event->type() == QEvent::LayoutDirectionChange) alignTexts();
}

QSize PrefTile::sizeHint() const {
    const QSize content = layout()->sizeHint();
    return {content.width(), std::max(content.height(), minimumHeight())};
}

// Width 0 lets a narrow page squeeze the row below the natural width of its texts.
QSize PrefTile::minimumSizeHint() const { return {0, minimumHeight()}; }

bool PrefTile::hasHeightForWidth() const { return layout()->hasHeightForWidth(); }

// With a minimum of 56, content that needs 44 at this width gives 56, and content wrapped to 90
// gives 90.
int PrefTile::heightForWidth(int width) const { return std::max(layout()->totalHeightForWidth(width), minimumHeight()); }

// Belongs in the subclass's constructor body, where the virtual refresh() already reaches the
// subclass; during this class's own constructor it would still be pure.
void PrefTile::watchTexts() {
    // The tile's own lines are in the column by now.
    alignTexts();
    state::observe(this, _container, translationsProvider, [this](const auto&, const auto& next) {
        if (!next.hasValue()) return;
        // Stored before refresh() runs, so texts() is not null there. The title is also set first,
        // which lets a refresh() that calls setTitle() have the last word.
        _texts = next.requireValue();
        _title->setText(ui::textAt(*_texts, _titleKey));
        setAccessibleName(_title->text());
        refresh();
    });
}

void PrefTile::setLeading(const QString& iconName) {
    ui::setLiveIcon(_icon, {iconName});
}

}  // namespace zarvo

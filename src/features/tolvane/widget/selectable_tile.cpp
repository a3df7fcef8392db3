/*
 * A clickable tile with a leading widget, a title with an optional chip, a subtitle of up to two
 * lines, a delay badge and a selection mark. Its children let the mouse through so that the tile
 * gets the clicks, except for a LandmarkFlag, which handles the mouse itself and passes on its
 * short presses. The full subtitle is kept apart from the text on the label, because each resize
 * cuts it anew to the label's width.
 */
#include "features/tolvane/widget/selectable_tile.h"

#include "features/tolvane/widget/country_view_parts.h"
#include "features/tolvane/widget/landmark_flag.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"
#include "ui/theme/theme.h"
#include "ui/widget/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zarvo {

SelectableTile::SelectableTile(QWidget* leading, QWidget* parent) : QAbstractButton(parent), _leading(leading) {
    auto* row = country_views::setUpTileButton(*this, QStringLiteral("selectableTile"));
    if (leading) {
        leading->setParent(this);
        row->addWidget(leading, 0, Qt::AlignVCenter);
        // The flag needs the mouse for its hover card and long press, so its tap is turned into a
        // click on the tile. Other leading widgets are made transparent to the mouse.
        if (auto* flag = qobject_cast<LandmarkFlag*>(leading)) connect(flag, &LandmarkFlag::tapped, this, &QAbstractButton::click);
        else leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    auto* titleRow = _titleRow = new QHBoxLayout();
    titleRow->setSpacing(6);
    _title = new ui::ElidedLabel(QString(), this);
    _title->setObjectName(QStringLiteral("tileTitle"));
    _title->setProperty("role", QStringLiteral("bodyLargeStrong"));
    _title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    titleRow->addWidget(_title, 0);
    // The stretch takes the spare width, so a chip sits right beside the title instead of at the
    // far end.
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    _subtitle = country_views::plainLabel(this, QStringLiteral("tileSubtitle"), QStringLiteral("hint"));
    // With the width ignored, a long subtitle does not widen the tile; the label takes what the
    // layout gives it and the text is cut to fit.
    _subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont small = _subtitle->font();
    small.setPixelSize(13);
    _subtitle->setFont(small);
    column->addWidget(_subtitle);
    row->addLayout(column, 1);
    _badge = new PingBadge(0, false, this);
    // Hidden until setDelay brings a value; the 0 it is built with is not shown.
    _badge->hide();
    row->addWidget(_badge, 0, Qt::AlignVCenter);
    _mark = new QLabel(this);
    _mark->setObjectName(QStringLiteral("selectionMark"));
    row->addWidget(_mark, 0, Qt::AlignVCenter);
    for (QWidget* w : std::initializer_list<QWidget*>{_title, _subtitle, _badge, _mark})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    paintMark();
}

void SelectableTile::setTitle(const QString& title) {
    _title->setText(title);
    setAccessibleName(title);
}

QString SelectableTile::title() const { return _title->text(); }

// The tile owns its chip: a new one deletes the old, and null just removes it. Passing the current
// chip again must return early, or it would be deleted and then used.
void SelectableTile::setChip(QWidget* chip) {
    if (_chip == chip) return;
    delete _chip;
    _chip = chip;
    if (!chip) return;
    chip->setParent(this);
    // Index 1 lies between the title and the stretch.
    _titleRow->insertWidget(1, chip, 0, Qt::AlignVCenter);
    chip->show();
}

void SelectableTile::setSubtitle(const QString& subtitle) {
    // Compared with the full text, since the label may hold a shortened one.
    if (subtitle == _subtitleText) return;
    _subtitleText = subtitle;
    elideSubtitle();
}

// Without a value the badge is hidden but keeps its last delay.
void SelectableTile::setDelay(std::optional<int> ms) {
    if (ms) _badge->setDelay(*ms);
    _badge->setVisible(ms.has_value());
}

void SelectableTile::setSelected(bool selected) {
    if (selected == _selected) return;
    _selected = selected;
    paintMark();
    update();
}

void SelectableTile::paintMark() {
    ui::setLiveIcon(_mark, {_selected ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"), {}, QPalette::WindowText,
                            24, ui::schemeColour(_selected ? &ui::ColorScheme::primary : &ui::ColorScheme::outline)});
}

// At most two lines at the label's width, the second cut with an ellipsis.
void SelectableTile::elideSubtitle() {
    const int width = _subtitle->width();
    // Before the first layout the width means nothing yet, so the full text is set and the cut is
    // left to a later resize.
    if (width <= 20) {
        _subtitle->setText(_subtitleText);
        return;
    }
    const QFontMetrics metrics(_subtitle->font());
    QTextLayout lines(_subtitleText, _subtitle->font());
    lines.beginLayout();
    QStringList shown;
    while (true) {
        QTextLine line = lines.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // The first pass stores the first line as wrapped. The second takes all the text from its
        // own start, not just one line, and elides that: a text that would wrap into four lines
        // shows line one, then lines two to four cut to a single line.
        if (shown.size() == 1) {
            shown << metrics.elidedText(_subtitleText.mid(line.textStart()).trimmed(), Qt::ElideRight, width);
            break;
        }
        shown << _subtitleText.mid(line.textStart(), line.textLength()).trimmed();
    }
    lines.endLayout();
    const QString text = shown.join(QLatin1Char('\n'));
    // Setting a text can cause a new layout and so another resize; leaving an unchanged text alone
    // lets that settle.
    if (text != _subtitle->text()) {
        _subtitle->setText(text);
        updateGeometry();
    }
}

void SelectableTile::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // The label gets its width from the layout on this pass; cut the text to it right after.
    QTimer::singleShot(0, this, [this] { elideSubtitle(); });
}

QSize SelectableTile::sizeHint() const { return country_views::tileSizeHint(layout()); }

// The minimum width is fixed at 120 whatever the texts need, and the height grows past 64 only
// when the layout requires it.
QSize SelectableTile::minimumSizeHint() const { return {120, std::max(64, layout()->minimumSize().height())}; }

void SelectableTile::paintEvent(QPaintEvent*) {
    const auto scheme = ui::schemeOfPalette(palette());
    // Focus changes the outline and selection the fill, so a tile can show both at once.
    country_views::paintTileCard(*this, scheme, hasFocus() ? QPen(scheme.primary, 2) : QPen(Qt::NoPen),
                                 _selected ? scheme.primaryContainer : scheme.surfaceContainer);
}

}  // namespace zarvo

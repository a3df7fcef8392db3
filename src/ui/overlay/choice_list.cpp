/*
 * Draws a list of radio rows and reports which row the user picks. The labels sit in a string list
 * model, and a delegate paints each row, asking the list for the marked row and the flag setting.
 * Two rows matter and may differ: the marked one, set at construction, and the view's current one,
 * which the arrow keys move. Clicks and the choosing keys both end in choose(), which emits
 * chosen() and leaves the mark alone, so acting on the choice is up to whoever listens.
 */
#include "ui/overlay/choice_list.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStringListModel>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace zarvo::ui {

namespace {

// Labels measured for the list's preferred width: enough to size the dialog, few enough to open
// at once with any number of rows (a longer label further down is elided).
constexpr int kMeasuredLabels = 500;
constexpr int kRowsShown = 10;
constexpr int kSpacing = 12;
constexpr int kSidePadding = 4;

class ChoiceDelegate final : public QStyledItemDelegate {
public:
    explicit ChoiceDelegate(ChoiceList* list) : QStyledItemDelegate(list), _list(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), ChoiceList::kRowHeight};
    }

    // Positions are worked out left to right inside the padded row, then mirrored by visualRect
    // for right-to-left layouts. In a row 300 wide at x 0 the padded part is 4 to 295: an
    // indicator 20 wide takes 4 to 23, the text starts at 36, and a flag 24 wide takes 272 to 295,
    // so the text ends at 259.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const Qt::LayoutDirection direction = option.direction;
        const QRect row = option.rect.adjusted(kSidePadding, 0, -kSidePadding, 0);
        painter->save();
        if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
            QColor wash = option.palette.color(QPalette::Highlight);
            wash.setAlphaF((option.state & QStyle::State_HasFocus) ? 0.16 : 0.08);
            painter->fillRect(option.rect, wash);
        }

        QStyleOptionButton radio;
        radio.initFrom(widget);
        radio.direction = direction;
        const int indicatorWidth = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &radio, widget);
        const int indicatorHeight = style->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, &radio, widget);
        const QRect logicalIndicator(row.left(), row.top() + (row.height() - indicatorHeight) / 2, indicatorWidth,
                                     indicatorHeight);
        radio.rect = QStyle::visualRect(direction, row, logicalIndicator);
        // Replaces the state that initFrom took from the widget, so that hover or focus of the
        // whole list does not show on every indicator.
        radio.state = QStyle::State_Enabled | (index.row() == _list->selected() ? QStyle::State_On : QStyle::State_Off);
        if (option.state & QStyle::State_MouseOver) radio.state |= QStyle::State_MouseOver;
        style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &radio, painter, widget);

        const QString label = index.data(Qt::DisplayRole).toString();
        int textEnd = row.right();
        if (_list->showsFlag()) {
            if (const QString flag = flagOfLabel(label); !flag.isEmpty()) {
                QFont large = option.font;
                large.setPixelSize(ChoiceList::kFlagSize);
                const int flagWidth = QFontMetrics(large).horizontalAdvance(flag);
                const QRect logicalFlag(row.right() - flagWidth + 1, row.top(), flagWidth, row.height());
                painter->setFont(large);
                painter->drawText(QStyle::visualRect(direction, row, logicalFlag), Qt::AlignCenter, flag);
                textEnd -= flagWidth + kSpacing;
            }
        }
        const int textStart = logicalIndicator.right() + 1 + kSpacing;
        // A wide flag in a narrow row can use up the room; the width then stops at zero instead of
        // going negative.
        const QRect logicalText(textStart, row.top(), std::max(0, textEnd - textStart + 1), row.height());
        const QRect textRect = QStyle::visualRect(direction, row, logicalText);
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::Text));
        const QString shown = option.fontMetrics.elidedText(label, Qt::ElideRight, textRect.width());
        // The label reads in its own direction, standing at the row's reading start.
        painter->drawText(textRect, int(Qt::AlignVCenter | QStyle::visualAlignment(direction, Qt::AlignLeft)), shown);
        painter->restore();
    }

private:
    ChoiceList* _list;
};

}  // namespace

QString flagOfLabel(const QString& label) {
    static const QRegularExpression ending(QStringLiteral("\\(([A-Za-z]{2})\\)$"));
    const auto match = ending.match(label);
    if (!match.hasMatch()) return {};
    QString flag;
    for (const QChar c : match.captured(1).toUpper()) {
        const char32_t indicator = U'\U0001F1E6' + static_cast<char32_t>(c.unicode() - u'A');
        flag += QString::fromUcs4(&indicator, 1);
    }
    return flag;
}

ChoiceList::ChoiceList(const QStringList& labels, int selected, bool showFlag, QWidget* parent)
    : QListView(parent), _model(new QStringListModel(labels, this)), _selected(selected), _showFlag(showFlag) {
    setObjectName(QStringLiteral("choices"));
    setModel(_model);
    setItemDelegate(new ChoiceDelegate(this));
    // The rows share one height, so the view can measure a single item instead of thousands.
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Selection is off because the delegate draws the mark from selected(); the current row still
    // moves with the keys.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    // An index out of range marks no row, but the first row still becomes current so that the keys
    // have a place to start.
    if (selected >= 0 && selected < labels.size()) {
        setCurrentIndex(_model->index(selected));
    } else if (!labels.isEmpty()) {
        setCurrentIndex(_model->index(0));
    }
}

int ChoiceList::count() const { return _model->rowCount(); }

QString ChoiceList::textAt(int row) const { return _model->index(row).data(Qt::DisplayRole).toString(); }

void ChoiceList::choose(int row) {
    // An invalid index has row -1 and is dropped here; choosing the row already marked still
    // emits.
    if (row < 0 || row >= count()) return;
    emit chosen(row);
}

QSize ChoiceList::sizeHint() const {
    const QFontMetrics metrics(font());
    const int measured = std::min(count(), kMeasuredLabels);
    int widest = 0;
    for (int i = 0; i < measured; ++i) widest = std::max(widest, metrics.horizontalAdvance(textAt(i)));
    const int indicator = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, this);
    // The flag's room is an estimate, twice its pixel size plus the gap (60), taken even if no
    // label has a flag.
    const int flag = _showFlag ? kFlagSize * 2 + kSpacing : 0;
    const int scrollBar = count() > kRowsShown ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0;
    const int width = 2 * kSidePadding + indicator + kSpacing + widest + flag + scrollBar + 2 * frameWidth();
    // Short lists show whole; longer ones scroll inside the dialog.
    const int height = std::max(1, std::min(count(), kRowsShown)) * kRowHeight + 2 * frameWidth();
    return {width, height};
}

QSize ChoiceList::minimumSizeHint() const {
    return {0, std::min(count(), 2) * kRowHeight + 2 * frameWidth()};
}

void ChoiceList::showEvent(QShowEvent* event) {
    QListView::showEvent(event);
    // The marked row stands in the middle the first time the list has its height.
    if (!_placed && currentIndex().isValid()) {
        _placed = true;
        scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
    }
}

void ChoiceList::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Select:
        if (currentIndex().isValid()) {
            choose(currentIndex().row());
            // An accepted key does not travel on to the parent, where a DialogFrame would press a
            // button on Enter.
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

}  // namespace zarvo::ui

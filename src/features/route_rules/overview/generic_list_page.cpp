/*
 * Shows the values of one list field of a rule and lets the user add, edit, remove or clear them.
 * Clicks and keys on the list arrive in `eventFilter`, which calls the matching operation; adding,
 * editing and clearing first wait for a dialog. Changes go to the list notifier, not to the model,
 * and come back through the observer, which calls `render`. The delegate paints the rows, and its
 * two area functions also serve the hit test and the width test. `tick` drives the movement of
 * texts too wide for their row and stops its timer when no shown text needs it.
 */
#include "features/route_rules/overview/generic_list_page.h"

#include "core/localization/translations_provider.h"
#include "core/state/view_subscription.h"
#include "features/route_rules/overview/rule_page_parts.h"
#include "features/route_rules/widget/setting_text.h"
#include "features/route_rules/widget/tinted_button.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/texts.h"
#include "ui/theme/icons.h"
#include "ui/widget/page_frame.h"
#include "utils/detached_task.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace zarvo {

using rule_pages::barButton;
using rule_pages::pageTitle;

// The square of the remove button, 8 pixels from the trailing edge. `QRect::right()` is the last
// pixel inside the row, hence the + 1: in a row from 0 to 399 the button ends at 391 and leaves
// 392 to 399 free. Painting and clicking both use this function, so the icon and its target cannot
// drift apart.
QRect GenericListDelegate::removeArea(const QRect& row, Qt::LayoutDirection direction) {
    const int x = direction == Qt::RightToLeft ? row.left() + 8 : row.right() - 8 - kButtonWidth + 1;
    return {x, row.top() + (row.height() - kButtonWidth) / 2, kButtonWidth, kButtonWidth};
}

// What the remove button leaves of the row, mirrored with it for right-to-left layouts. The
// rectangle is built from two corner points, and both belong to it.
QRect GenericListDelegate::textArea(const QRect& row, Qt::LayoutDirection direction) {
    const QRect remove = removeArea(row, direction);
    return direction == Qt::RightToLeft ? QRect(QPoint(remove.right() + 8, row.top()), QPoint(row.right() - 16, row.bottom()))
                                        : QRect(QPoint(row.left() + 16, row.top()), QPoint(remove.left() - 8, row.bottom()));
}

// How far a text is shifted left at a given time. One cycle rests 2 seconds at the start, travels
// at 30 pixels a second, rests 2 seconds at the end and travels back. An overflow of 60 takes 2000
// ms each way, a cycle of 8000 ms: the shift is 30 at 3000 ms, 60 at 5000 ms and 30 again at 7000
// ms. A text that fits is never shifted, which also keeps a travel time of zero out of the
// divisions.
double GenericListDelegate::marqueeOffset(qint64 elapsedMs, double overflow) {
    if (overflow <= 0) return 0;
    constexpr double pause = 2000;
    const double travel = overflow / 30.0 * 1000.0;
    const double period = 2 * (pause + travel);
    double t = std::fmod(double(elapsedMs), period);
    if (t < pause) return 0;
    t -= pause;
    if (t < travel) return overflow * t / travel;
    t -= travel;
    if (t < pause) return overflow;
    t -= pause;
    return overflow * (1.0 - t / travel);
}

QSize GenericListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The 300 stands in while the view has not given the row a width.
    return {option.rect.width() > 0 ? option.rect.width() : 300, kRowHeight};
}

void GenericListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    const QPalette& palette = option.palette;
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
        QColor hover = palette.color(QPalette::WindowText);
        // Focus gets the stronger tint and wins when the row is also under the mouse, so the row
        // that the keys act on stands out.
        hover.setAlpha(option.state & QStyle::State_HasFocus ? 28 : 14);
        painter->fillRect(option.rect, hover);
    }
    const QRect text = textArea(option.rect, option.direction);
    const QString value = index.data().toString();
    QFont font = option.font;
    font.setPixelSize(16);
    painter->setFont(font);
    painter->setPen(palette.color(QPalette::WindowText));
    const int width = QFontMetrics(font).horizontalAdvance(value);
    // Written left to right, whatever the layout direction.
    painter->setClipRect(text);
    // The overflow is negative for a text that fits, and `marqueeOffset` then yields 0.
    const double offset = marqueeOffset(_elapsed, double(width - text.width()));
    // The rectangle is at least as wide as the whole text, so the text is laid out in full and the
    // clip set above decides which part shows.
    painter->drawText(QRectF(text.left() - offset, text.top(), std::max(width, text.width()), text.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, value);
    painter->setClipping(false);
    ui::Icons::icon(QStringLiteral("remove_circle_outline"), palette.color(QPalette::WindowText), 24)
        .paint(painter, QRect(removeArea(option.rect, option.direction).center() - QPoint(11, 11), QSize(24, 24)));
    painter->restore();
}

GenericListPage::GenericListPage(state::Container& container, RuleOrderId orderId, RuleEnum field, std::function<void()> back,
                                 QWidget* parent)
    : QWidget(parent), _container(container), _orderId(orderId), _field(field) {
    auto* column = ui::setUpPage(this, QStringLiteral("GenericListPage"));
    column->setContentsMargins(0, 12, 0, 0);
    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(16, 0, 8, 0);
    // Without a `back` function the page has no back button.
    if (back) bar->addWidget(ui::makeBackButton(this, back));
    _title = pageTitle(this);
    bar->addWidget(_title, 1);
    _clear = barButton(this, QStringLiteral("clearList"), QStringLiteral("delete_sweep"));
    connect(_clear, &QToolButton::clicked, this, &GenericListPage::clearList);
    bar->addWidget(_clear);
    column->addLayout(bar);

    _model = new QStringListModel(this);
    _delegate = new GenericListDelegate(this);
    // Room below the last value for the floating button (the margins are the view's own).
    class ValuesView final : public QListView {
    public:
        explicit ValuesView(QWidget* parent) : QListView(parent) { setViewportMargins(0, 0, 0, 88); }
    };
    _list = new ValuesView(this);
    _list->setObjectName(QStringLiteral("values"));
    _list->setModel(_model);
    _list->setItemDelegate(_delegate);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setUniformItemSizes(true);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without selection the view still has a current row, which the arrow keys move and
    // `eventFilter` uses for Return and Delete.
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setMouseTracking(true);
    _list->viewport()->setAutoFillBackground(false);
    // Both objects are filtered because mouse, wheel and resize events reach the viewport, while
    // key presses reach the view itself.
    _list->viewport()->installEventFilter(this);
    _list->installEventFilter(this);
    column->addWidget(_list, 1);

    _add = new TintedButton(this);
    _add->setObjectName(QStringLiteral("addValue"));
    _add->setProperty("role", QStringLiteral("fab"));
    _add->setIconSize(QSize(24, 24));
    connect(_add, &QPushButton::clicked, this, &GenericListPage::addNewValue);

    // The moving texts: one clock for every row, ticking only while a row's text is too wide.
    _clock.start();
    // About 30 ticks a second, which at 30 pixels a second moves a text by roughly one pixel per
    // tick.
    _marquee.setInterval(33);
    connect(&_marquee, &QTimer::timeout, this, &GenericListPage::tick);

    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        if (!next.hasValue()) return;
        _texts = next.requireValue();
        _title->setText(presentRuleField(_field, *_texts));
        _clear->setAccessibleName(_texts->pages().settings().routing().routeRule().genericList().clearList());
        // The values are the same, but the label of the add button comes from the new
        // translations.
        render(_model->stringList());
    });
    state::observe(this, container, genericListNotifierProvider({orderId, field}),
                   [this](const auto&, const QStringList& values) { render(values); });
}

std::shared_ptr<GenericListNotifier> GenericListPage::notifier() const {
    return _container.notifier(genericListNotifierProvider({_orderId, _field}));
}

// Empty while the texts are not loaded and for a field that has no validator. The returned
// function holds its own copy of the check, so it does not depend on the page.
std::function<std::optional<QString>(QString)> GenericListPage::validator() const {
    if (!_texts) return {};
    const auto check = ruleFieldValidator(_field, *_texts);
    if (!check) return {};
    return [check = *check](QString text) { return check(text); };
}

void GenericListPage::render(const QStringList& values) {
    // `setStringList` resets the model, which loses the current row, so it is skipped when the
    // values are equal, as after a change of translations.
    if (_model->stringList() != values) _model->setStringList(values);
    _clear->setEnabled(!values.isEmpty());
    // The add button shows its label only while the list is empty and shrinks to the icon
    // afterwards; the accessible name keeps the label in both cases.
    const bool wide = values.isEmpty();
    static_cast<TintedButton*>(_add)->setIconName(QStringLiteral("add"));
    const QString label = _texts ? _texts->pages().settings().routing().routeRule().genericList().addNew() : QString();
    _add->setText(wide ? label : QString());
    _add->setAccessibleName(label);
    _add->setProperty("wide", wide);
    // Comes after the text is set, since the size of the button depends on it.
    placeAddButton();
    tick();
}

// The button floats over the list outside the layout, so it is sized, placed and raised by hand.
// On a page 400 wide, left to right, the 56-pixel icon button sits at x = 400 - 16 - 56 = 328.
void GenericListPage::placeAddButton() {
    const QSize size = _add->text().isEmpty() ? QSize(56, 56) : QSize(_add->sizeHint().width() + 16, 56);
    _add->resize(size);
    const int x = isRightToLeft() ? 16 : width() - 16 - size.width();
    _add->move(x, height() - 16 - size.height());
    _add->raise();
}

void GenericListPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout moves the button, so each resize has to; the new width can also change which texts
    // fit, hence the `tick`.
    placeAddButton();
    tick();
}

// Runs from the timer and after changes of values or size, and decides anew each time whether the
// timer is needed.
void GenericListPage::tick() {
    // Repaint only while a shown row's text is wider than its space.
    bool moving = false;
    // Must use the pixel size that `paint` uses, or the test here and the shift there would
    // disagree on which texts are too wide.
    const QFontMetrics metrics([this] {
        QFont f = _list->font();
        f.setPixelSize(16);
        return f;
    }());
    const QRect viewport = _list->viewport()->rect();
    // Walks down from the row at the top of the viewport to the first one below it, so the cost
    // depends on the rows shown and not on the length of the list. An empty list gives an invalid
    // index and counts as not moving.
    for (QModelIndex at = _list->indexAt(viewport.topLeft()); at.isValid(); at = at.siblingAtRow(at.row() + 1)) {
        const QRect row = _list->visualRect(at);
        if (row.top() > viewport.bottom()) break;
        if (metrics.horizontalAdvance(at.data().toString()) > GenericListDelegate::textArea(row, _list->layoutDirection()).width()) {
            moving = true;
            break;
        }
    }
    if (moving) {
        _delegate->setElapsed(_clock.elapsed());
        _list->viewport()->update();
        // Starting a running timer would begin its interval again, so it is started only when
        // idle.
        if (!_marquee.isActive()) _marquee.start();
    } else {
        _marquee.stop();
        // Sets the time back to zero, so the next text that is too wide begins with its pause and
        // not in the middle of a cycle.
        _clock.restart();
    }
}

// Returning true consumes the event. Clicks with another button, clicks beside the rows and keys
// without a current row are passed on to the view.
bool GenericListPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        const QPoint pos = mouse->position().toPoint();
        const QModelIndex index = _list->indexAt(pos);
        if (!index.isValid()) return false;
        // The same rectangle the icon is painted in; a click anywhere else in the row edits the
        // value.
        if (GenericListDelegate::removeArea(_list->visualRect(index), _list->layoutDirection()).contains(pos))
            removeValue(index.row());
        else
            editValue(index.row());
        return true;
    }
    if (watched == _list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = _list->currentIndex();
        if (!current.isValid()) return false;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            editValue(current.row());
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            removeValue(current.row());
            return true;
        }
    }
    // Both events can bring other rows into view while the timer stands still, so the width test
    // is run here as well.
    if (watched == _list->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Wheel)) tick();
    return QWidget::eventFilter(watched, event);
}

void GenericListPage::addNewValue() {
    if (!_texts) return;
    // The lambda captures nothing and receives all it needs as parameters. The lambda object is
    // gone once this method returns, while the coroutine still waits for the dialog; parameters
    // taken by value live on in the coroutine, captures would not. The container is passed by
    // reference and has to outlive the dialog.
    auto ask = [](state::Container& c, QString title, std::function<std::optional<QString>(QString)> check,
                  std::pair<RuleOrderId, RuleEnum> key, QPointer<GenericListPage> page) -> QCoro::Task<> {
        auto asked = c.read(ui::dialogNotifierProvider)->showSettingText(title, check, QString());
        const std::optional<QString> text = co_await asked;
        // `page` turns null when the page is destroyed while the dialog is open; the entered text
        // is then dropped, as it is when the dialog yields none.
        if (text && page) c.notifier(genericListNotifierProvider(key))->add(*text);
    };
    startDetached(ask(_container, _texts->pages().settings().routing().routeRule().genericList().addNew(), validator(),
                      {_orderId, _field}, QPointer<GenericListPage>(this)));
}

void GenericListPage::editValue(int index) {
    // The row comes from a view event, so it is checked against the model before `at(index)` reads
    // the value.
    if (!_texts || index < 0 || index >= _model->rowCount()) return;
    auto ask = [](state::Container& c, QString title, std::function<std::optional<QString>(QString)> check, QString value,
                  int at, std::pair<RuleOrderId, RuleEnum> key, QPointer<GenericListPage> page) -> QCoro::Task<> {
        auto asked = c.read(ui::dialogNotifierProvider)->showSettingText(title, check, value);
        const std::optional<QString> text = co_await asked;
        if (text && page) c.notifier(genericListNotifierProvider(key))->update(at, *text);
    };
    // The value and the index are those of the moment the dialog opens; the answer is applied to
    // that same index.
    startDetached(ask(_container, _texts->pages().settings().routing().routeRule().genericList().update(), validator(),
                      _model->stringList().at(index), index, {_orderId, _field}, QPointer<GenericListPage>(this)));
}

// Removes at once, without a dialog, unlike clearing the whole list.
void GenericListPage::removeValue(int index) {
    if (index < 0 || index >= _model->rowCount()) return;
    notifier()->remove(index);
}

void GenericListPage::clearList() {
    // An empty list has nothing to clear, so no question is asked.
    if (!_texts || _model->rowCount() == 0) return;
    const auto& texts = _texts->pages().settings().routing().routeRule().genericList();
    auto ask = [](state::Container& c, QString title, QString message, std::pair<RuleOrderId, RuleEnum> key,
                  QPointer<GenericListPage> page) -> QCoro::Task<> {
        auto asked = c.read(ui::dialogNotifierProvider)->showConfirmation(title, message);
        const bool confirmed = co_await asked;
        if (confirmed && page) c.notifier(genericListNotifierProvider(key))->reset();
    };
    // The texts are passed into string parameters, so the reference `texts` is not used after the
    // coroutine first waits.
    startDetached(ask(_container, texts.clearList(), texts.clearListMsg(), {_orderId, _field}, QPointer<GenericListPage>(this)));
}

}  // namespace zarvo

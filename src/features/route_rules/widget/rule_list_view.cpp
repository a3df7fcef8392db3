/*
 * Shows the rules as tiles and handles mouse and keys on them itself. The model supplies the
 * rules, the delegate the tile geometry and the strip offsets, and the `Actions` callbacks carry
 * out what the user asked for; the view changes no rule directly. A left press records the row and
 * the part hit, moves may turn a press on the handle into a drag, and the release decides between
 * a drop, a click and nothing. `_dropIndex` names the gap between tiles where a dragged tile would
 * land and is -1 when there is no drop line.
 */
#include "features/route_rules/widget/rule_list_view.h"

#include "features/route_rules/widget/setting_detail_chips.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace zarvo {

RuleListView::RuleListView(RulesListModel* model, RuleTileDelegate* delegate, Actions actions, QWidget* parent)
    : QListView(parent), _model(model), _delegate(delegate), _actions(std::move(actions)),
      _longPress(std::function<bool()>([this] {
                     // Runs later than the press, so it looks up the row again and may find no
                     // rule there.
                     const config::Rule* rule = _model->ruleAt(_pressedRow);
                     if (!rule || _dragging) return false;
                     if (_actions.askDelete) _actions.askDelete(*rule);
                     return true;
                 }),
                 std::chrono::milliseconds(kLongPressMs)) {
    setObjectName(QStringLiteral("ruleList"));
    setModel(model);
    setItemDelegate(delegate);
    setFrameShape(QFrame::NoFrame);
    setSpacing(4);
    setViewportMargins(8, 4, 8, 0);
    // Qt measures one tile and uses its size for all, so the delegate has to give every rule the
    // same size.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Nothing is selected; the current index alone marks the tile that the keys act on.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Moves also arrive with no button down, which is why `mouseMoveEvent` checks the buttons
    // first.
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // A changed list puts every strip back at its start.
    const auto reset = [this] { _delegate->resetOffsets(); };
    connect(model, &QAbstractItemModel::modelReset, this, reset);
    connect(model, &QAbstractItemModel::dataChanged, this, reset);
}

// Takes viewport coordinates. `row` may be null, and is set to -1 where there is no tile.
RuleListView::Part RuleListView::partAt(const QPoint& pos, int* row) const {
    const QModelIndex index = indexAt(pos);
    if (row) *row = index.isValid() ? index.row() : -1;
    if (!index.isValid()) return Part::none;
    const auto parts = RuleTileDelegate::partsOf(visualRect(index), layoutDirection());
    if (parts.handle.contains(pos)) return Part::handle;
    if (parts.toggle.contains(pos)) return Part::toggle;
    const config::Rule* rule = _model->ruleAt(index.row());
    const int content = rule ? _delegate->chipsWidth(*rule, font()) : 0;
    // An arrow counts only while the strip can still move that way; otherwise its spot belongs to
    // the body and a click there opens the rule.
    if (parts.back.contains(pos) && _delegate->canScrollBack(index.row())) return Part::back;
    if (parts.forward.contains(pos) && _delegate->canScrollForward(index.row(), content, parts.strip.width())) return Part::forward;
    return Part::body;
}

// Gives a gap, not a row: with three tiles the result runs from 0 (before the first) to 3 (after
// the last).
int RuleListView::dropIndexAt(const QPoint& pos) const {
    const int count = _model->rowCount();
    if (count == 0) return 0;
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) {
        const QRect first = visualRect(_model->index(0));
        return pos.y() < first.top() ? 0 : count;
    }
    const QRect r = visualRect(index);
    // The upper half of tile 1 gives gap 1, the lower half gap 2.
    return pos.y() < r.center().y() ? index.row() : index.row() + 1;
}

int RuleListView::stripWidth(int row) const {
    return RuleTileDelegate::partsOf(visualRect(_model->index(row)), layoutDirection()).strip.width();
}

// `direction` is -1 for back and 1 for forward. The tile is repainted only if the delegate reports
// that the strip moved.
void RuleListView::scrollStripOf(int row, int direction) {
    const config::Rule* rule = _model->ruleAt(row);
    if (!rule) return;
    if (_delegate->scrollStrip(row, direction * SettingDetailChips::kStep, _delegate->chipsWidth(*rule, font()), stripWidth(row)))
        viewport()->update(visualRect(_model->index(row)));
}

void RuleListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    _pressPos = event->position().toPoint();
    _pressedPart = partAt(_pressPos, &_pressedRow);
    _dragging = false;
    // A left press is not passed to QListView, so the current tile and the focus are set by hand.
    if (_pressedRow >= 0) setCurrentIndex(_model->index(_pressedRow));
    setFocus(Qt::MouseFocusReason);
    // Only the body starts a long press, so holding the handle before a drag does not ask to
    // delete the rule.
    if (_pressedPart == Part::body) _longPress.press(_pressPos);
    else _longPress.reset();
    event->accept();
}

void RuleListView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (_pressedRow < 0 || !(event->buttons() & Qt::LeftButton)) {
        QListView::mouseMoveEvent(event);
        return;
    }
    _longPress.moveTo(pos);
    if (_pressedPart != Part::handle) return;
    // The threshold applies until the drag begins. If it is 10, a move of 6 across and 3 down (9)
    // is still a click.
    if (!_dragging && (pos - _pressPos).manhattanLength() < QApplication::startDragDistance()) return;
    _dragging = true;
    // Near an edge the list scrolls along.
    if (pos.y() < 24) verticalScrollBar()->setValue(verticalScrollBar()->value() - 12);
    if (pos.y() > viewport()->height() - 24) verticalScrollBar()->setValue(verticalScrollBar()->value() + 12);
    // Worked out after the scrolling, which shifts the tiles under the pointer.
    _dropIndex = dropIndexAt(pos);
    viewport()->update();
}

void RuleListView::mouseReleaseEvent(QMouseEvent* event) {
    _longPress.cancel();
    const int row = _pressedRow;
    const Part part = _pressedPart;
    // The press is forgotten before any of the returns below, so later moves cannot continue it.
    _pressedRow = -1;
    _pressedPart = Part::none;
    if (event->button() != Qt::LeftButton || row < 0) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    if (_dragging) {
        _dragging = false;
        const int to = dropIndexAt(event->position().toPoint());
        _dropIndex = -1;
        viewport()->update();
        // The gaps on either side of the tile would leave it in place: for row 2 these are 2 and
        // 3. The target counts gaps in the list as it stands before the move, so row 0 dropped
        // after row 2 passes 3.
        if (to != row && to != row + 1 && _actions.reorder) _actions.reorder(row, to);
        return;
    }
    // The long press has already acted, and its release must not open the rule as well.
    if (_longPress.fired()) return;
    int releasedRow = -1;
    const Part releasedPart = partAt(event->position().toPoint(), &releasedRow);
    if (releasedRow != row) return;
    const config::Rule* rule = _model->ruleAt(row);
    if (!rule) return;
    // A click counts only if press and release hit the same part of the same tile; sliding off
    // before letting go cancels it.
    switch (releasedPart == part ? part : Part::none) {
        case Part::toggle:
            if (_actions.setEnabled) _actions.setEnabled(*rule, !rule->enabled());
            break;
        case Part::back: scrollStripOf(row, -1); break;
        case Part::forward: scrollStripOf(row, 1); break;
        case Part::handle:
        case Part::body:
            if (_actions.open) _actions.open(*rule);
            break;
        case Part::none: break;
    }
}

void RuleListView::keyPressEvent(QKeyEvent* event) {
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    const config::Rule* rule = _model->ruleAt(row);
    if (rule && event->modifiers() & Qt::ControlModifier && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        const bool up = event->key() == Qt::Key_Up;
        if (up ? row > 0 : row < _model->rowCount() - 1) {
            const int target = up ? row - 1 : row + 1;
            // `reorder` takes a gap, while `target` is a row. Moving row 1 down passes gap 3 and
            // makes row 2 current; moving it up passes gap 0 and makes row 0 current.
            if (_actions.reorder) _actions.reorder(row, up ? row - 1 : row + 2);
            setCurrentIndex(_model->index(target));
        }
        // Accepted at the ends of the list too, so the base class does not treat the key as plain
        // navigation.
        event->accept();
        return;
    }
    if (rule) {
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (_actions.open) _actions.open(*rule);
                return;
            case Qt::Key_Space:
                if (_actions.setEnabled) _actions.setEnabled(*rule, !rule->enabled());
                return;
            case Qt::Key_Delete:
                if (_actions.askDelete) _actions.askDelete(*rule);
                return;
            case Qt::Key_Menu:
                contextMenuAt(visualRect(currentIndex()).center());
                return;
            default: break;
        }
    }
    QListView::keyPressEvent(event);
}

// `pos` is in viewport coordinates. The result is null where there is no rule; otherwise the menu
// deletes itself on closing, so the pointer must not be kept beyond that.
QMenu* RuleListView::contextMenuAt(const QPoint& pos) {
    const QModelIndex index = indexAt(pos);
    const config::Rule* rule = _model->ruleAt(index.row());
    if (!rule) return nullptr;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = menu->addAction(_actions.deleteText ? _actions.deleteText() : QString());
    remove->setObjectName(QStringLiteral("deleteRule"));
    // `popup` returns at once and the list may change while the menu is open, so the action holds
    // its own copy instead of a pointer into the model.
    const config::Rule kept = *rule;
    connect(remove, &QAction::triggered, this, [this, kept] {
        if (_actions.askDelete) _actions.askDelete(kept);
    });
    menu->popup(viewport()->mapToGlobal(pos));
    return menu;
}

void RuleListView::contextMenuEvent(QContextMenuEvent* event) {
    const QPoint pos = viewport()->mapFromGlobal(event->globalPos());
    if (contextMenuAt(pos)) event->accept();
}

void RuleListView::updateGeometries() {
    // Has to come first, because the base class sets the scroll range that is extended below.
    QListView::updateGeometries();
    if (_model->rowCount() == 0) return;
    const QRect last = visualRect(_model->index(_model->rowCount() - 1));
    // `visualRect` moves with scrolling; adding the offset gives the same content height at any
    // scroll position.
    const int content = last.bottom() + 1 + spacing() + verticalOffset();
    const int needed = content + kBottomSpace - viewport()->height();
    // Only ever raises the maximum. Content of 1000 in a viewport of 600 gives at least 400 plus
    // `kBottomSpace`, which lets the last tile scroll clear of the bottom edge.
    if (needed > verticalScrollBar()->maximum()) verticalScrollBar()->setMaximum(needed);
}

void RuleListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (_dropIndex < 0 || _model->rowCount() == 0) return;
    // The drop line between two tiles.
    const bool atEnd = _dropIndex >= _model->rowCount();
    // The gap after the last tile has no tile below it, so the line is then placed under the last
    // one instead of above the next.
    const QRect r = visualRect(_model->index(atEnd ? _model->rowCount() - 1 : _dropIndex));
    const int y = atEnd ? r.bottom() + spacing() : r.top() - spacing();
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
    painter.drawLine(r.left() + 8, y, r.right() - 8, y);
}

}  // namespace zarvo

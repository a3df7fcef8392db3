#pragma once

// The routing page's rule list: the view that turns presses, drags and keys on a rule tile into the
// tile's actions. One widget for any number of rules.

#include "features/route_rules/model/rules_list_model.h"
#include "features/route_rules/widget/rule_tile_delegate.h"
#include "ui/widget/long_press.h"
#include "v2/config/route_rule.pb.h"

#include <QListView>

#include <functional>

class QMenu;

namespace zarvo {

// The list of rule tiles. A tap opens the rule, a long press or the context menu's one entry asks
// to delete it, the switch turns it on or off, the handle drags it to another place (so do
// Ctrl+Up and Ctrl+Down), and the strip's arrows scroll its chips.
class RuleListView final : public QListView {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;
    static constexpr int kBottomSpace = 88;

    struct Actions {
        std::function<void(const config::Rule&)> open;
        std::function<void(const config::Rule&)> askDelete;
        std::function<void(const config::Rule&, bool)> setEnabled;
        std::function<void(int oldIndex, int newIndex)> reorder;
        // The context menu's text ("Delete rule").
        std::function<QString()> deleteText;
    };

    RuleListView(RulesListModel* model, RuleTileDelegate* delegate, Actions actions, QWidget* parent = nullptr);

    RulesListModel* rulesModel() const { return _model; }
    RuleTileDelegate* tileDelegate() const { return _delegate; }
    // Where a drop at `pos` (viewport coordinates) puts the dragged rule, as a reorderable list
    // reports it: the position before the removal.
    int dropIndexAt(const QPoint& pos) const;
    // The tile's part under `pos`, for tests and the pointer handling.
    enum class Part { none, handle, toggle, back, forward, body };
    Part partAt(const QPoint& pos, int* row = nullptr) const;
    // Opens the context menu of the tile at `pos` (viewport coordinates); returns it for tests.
    QMenu* contextMenuAt(const QPoint& pos);
    // The drop line while a tile is dragged, or -1.
    int dropLine() const { return _dropIndex; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The free room below the last tile is scrolled to, not a margin that would cut tiles off.
    void updateGeometries() override;

private:
    void scrollStripOf(int row, int direction);
    int stripWidth(int row) const;

    RulesListModel* _model;
    RuleTileDelegate* _delegate;
    Actions _actions;
    ui::LongPress _longPress;
    int _pressedRow = -1;
    Part _pressedPart = Part::none;
    bool _dragging = false;
    int _dropIndex = -1;
    QPoint _pressPos;
};

}  // namespace zarvo

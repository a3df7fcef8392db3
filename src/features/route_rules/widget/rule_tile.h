#pragma once

// The routing page's rule list: a model of the stored rules and the delegate that paints each one
// as a rule tile (drag handle, outbound and name, the on/off switch, and the strip of key-value
// chips of its match fields), and the view that turns presses, drags and keys on a tile into the
// tile's actions. One widget for any number of rules.

#include "core/localization/translations.h"
#include "features/route_rules/model/rules_list_model.h"
#include "features/route_rules/widget/setting_detail_chips.h"
#include "ui/widget/long_press.h"
#include "v2/config/route_rule.pb.h"

#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>
#include <vector>

class QMenu;

namespace zarvo {

// The rule's match fields as chips, in field-number order: the fields that hold a value except the
// list order, the switch, the name and the outbound; a list becomes its number of entries, a
// choice its value's name. Keys are the message's field names ("domain_suffix").
std::vector<ChipValue> detailChipsValue(const config::Rule& rule);

// The texts of the chips: the field titles, then the network names, then the outbound names (a
// later map wins). The domain-suffix field is found under its field name as well as under its
// title key.
QHash<QString, QString> mergeTranslation(const Translations& texts);

// The outbound's display text: its title, else its name.
QString ruleOutboundText(const config::Rule& rule, const Translations& texts);

// Paints a rule tile. The chip strips keep their sideways offsets per row; a change of the list
// puts every strip back at its start.
class RuleTileDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kTileHeight = 112;
    static constexpr int kHandleWidth = 48;
    static constexpr int kSwitchWidth = 52;
    static constexpr int kStripHeight = SettingDetailChips::kHeight;
    static constexpr int kRadius = 12;

    explicit RuleTileDelegate(QObject* parent = nullptr);

    void setTexts(std::shared_ptr<const Translations> texts);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The parts of a tile painted in `tile` (in view coordinates) for the layout direction.
    struct Parts {
        QRect handle, title, subtitle, toggle, strip, back, forward;
    };
    static Parts partsOf(const QRect& tile, Qt::LayoutDirection direction);

    // The chips' total width for a rule and how far the strip of `row` is scrolled.
    int chipsWidth(const config::Rule& rule, const QFont& font) const;
    int offsetOf(int row) const { return _offsets.value(row, 0); }
    // Moves the strip of `row` by `delta` pixels within its content; yields whether it moved.
    bool scrollStrip(int row, int delta, int contentWidth, int stripWidth);
    void resetOffsets() { _offsets.clear(); }
    bool canScrollBack(int row) const { return offsetOf(row) > 0; }
    bool canScrollForward(int row, int contentWidth, int stripWidth) const {
        return contentWidth > stripWidth && offsetOf(row) < contentWidth - stripWidth;
    }

    const QHash<QString, QString>& chipTexts() const { return _chipTexts; }

private:
    std::shared_ptr<const Translations> _texts;
    QHash<QString, QString> _chipTexts;
    QHash<int, int> _offsets;
};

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

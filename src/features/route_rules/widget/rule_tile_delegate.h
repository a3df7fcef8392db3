#pragma once

// The delegate that paints each rule of the routing page's rule list as a rule tile (drag handle,
// outbound and name, the on/off switch, and the strip of key-value chips of its match fields).

#include "core/localization/translations.h"
#include "features/route_rules/widget/setting_detail_chips.h"
#include "v2/config/route_rule.pb.h"

#include <QHash>
#include <QStyledItemDelegate>

#include <memory>
#include <vector>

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

}  // namespace zarvo

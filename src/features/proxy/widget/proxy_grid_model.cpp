/*
 * Maps a flat, ordered outbound group onto a table: position p sits at row p / columns and column
 * p % columns. Lookups turn a cell into a position and check it against `count()`, which is 0
 * without a group, so cells without an item yield no tile, no data and no flags. `setGroup` picks
 * the mildest signal that fits the difference: changed rows, moved cells or a full reset. Tile
 * data is built from the shared group at each request, so nothing has to be kept in step with it.
 */
#include "features/proxy/widget/proxy_grid_model.h"

#include <optional>
#include <utility>

namespace zarvo {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

ProxyTileData ProxyTileData::of(const tcore::OutboundInfo& item, const std::string& selectedTag) {
    ProxyTileData d;
    d.tag = item.tag();
    d.tagDisplay = item.tagdisplay();
    d.type = item.type();
    d.groupSelectedTagDisplay = item.groupselectedtagdisplay();
    d.countryCode = item.ipinfo().country_code();
    d.organisation = item.ipinfo().org();
    d.delay = item.urltestdelay();
    d.isGroup = item.isgroup();
    d.used = item.download() > 0;
    d.selected = item.tag() == selectedTag;
    return d;
}

// Rounds up, then adds the spare row: 7 items in 3 columns give (7 + 2) / 3 + 1 = 4 rows, and an
// empty model still has 1.
int ProxyGridModel::rowCount(const QModelIndex& parent) const {
    // The rows of tiles, then the row of empty space.
    return parent.isValid() ? 0 : (count() + _columns - 1) / _columns + 1;
}

int ProxyGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : _columns; }

// The result can lie past the last item (the spare row, or the unfilled end of the last row of
// tiles), so it must be compared with `count()` before it is used on the group.
int ProxyGridModel::positionOf(const QModelIndex& index) const {
    return index.isValid() ? index.row() * _columns + index.column() : -1;
}

QModelIndex ProxyGridModel::indexOf(int position) const {
    return position >= 0 && position < count() ? index(position / _columns, position % _columns) : QModelIndex();
}

std::optional<ProxyTileData> ProxyGridModel::tileAt(int position) const {
    if (position < 0 || position >= count()) return std::nullopt;
    return ProxyTileData::of(_group->item(position), _group->selected());
}

std::optional<ProxyTileData> ProxyGridModel::tileAt(const QModelIndex& index) const { return tileAt(positionOf(index)); }

QVariant ProxyGridModel::data(const QModelIndex& index, int role) const {
    const int position = positionOf(index);
    if (position < 0 || position >= count()) return {};
    const auto& item = _group->item(position);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return text(item.tagdisplay());
    if (role == Qt::UserRole) return text(item.tag());
    return {};
}

Qt::ItemFlags ProxyGridModel::flags(const QModelIndex& index) const {
    const int position = positionOf(index);
    return position >= 0 && position < count() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ProxyGridModel::setColumns(int columns) {
    // Positions are divided by `_columns`, so it must stay at least 1.
    columns = std::max(1, columns);
    if (columns == _columns) return;
    beginResetModel();
    _columns = columns;
    endResetModel();
}

void ProxyGridModel::clear() {
    if (!_group) return;
    beginResetModel();
    _group.reset();
    endResetModel();
}

void ProxyGridModel::setGroup(std::shared_ptr<const OrderedOutboundGroup> group, const OutboundGroupChange* change) {
    if (!group) {
        clear();
        return;
    }
    if (group == _group) return;
    // Another size can change the number of rows, which `dataChanged` cannot announce.
    if (!_group || group->size() != _group->size()) {
        beginResetModel();
        _group = std::move(group);
        endResetModel();
        return;
    }
    // Declared outside the `if` because `change` may point into it until the switch is done.
    std::optional<OutboundGroupChange> compared;
    if (!change || !change->isBetween(_group, group)) change = &compared.emplace(outboundGroupChange(_group, group));
    switch (change->kind) {
    case OutboundGroupChange::Kind::restyled: restyle(std::move(group), change->changed); return;
    case OutboundGroupChange::Kind::reordered: reorder(std::move(group), change->movedTo); return;
    case OutboundGroupChange::Kind::replaced: break;
    }
    beginResetModel();
    _group = std::move(group);
    endResetModel();
}

void ProxyGridModel::restyle(std::shared_ptr<const OrderedOutboundGroup> group, const std::vector<int>& changed) {
    _group = std::move(group);
    // The rows holding a tile that looks different, a run of neighbouring rows in one signal.
    int first = -1;
    int last = -1;
    for (const int position : changed) {
        const int row = position / _columns;
        // Needs the positions in ascending order. With 3 columns, changes at 0, 2, 4 and 10 fall
        // in rows 0, 0, 1 and 3 and give two signals: rows 0 to 1, then row 3. The test of `first`
        // keeps row 0 from joining a run that has not begun.
        if (row <= last + 1 && first >= 0) {
            last = row;
            continue;
        }
        if (first >= 0) emit dataChanged(index(first, 0), index(last, _columns - 1));
        first = last = row;
    }
    if (first >= 0) emit dataChanged(index(first, 0), index(last, _columns - 1));
}

void ProxyGridModel::reorder(std::shared_ptr<const OrderedOutboundGroup> group, const std::vector<int>& movedTo) {
    // Sent before the persistent indexes are read, since a view may store more of them in answer
    // to it.
    emit layoutAboutToBeChanged();
    // The cells the views keep (the current tile, the hovered one, the header's rows) follow
    // their outbound to its new place; a tag that is gone loses its cell.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& cell : before) {
        const int position = positionOf(cell);
        if (position < 0 || position >= count() || std::size_t(position) >= movedTo.size()) {
            after.append(cell);  // the space under the tiles, or a cell without a tile, stays
            continue;
        }
        // `movedTo` is indexed by the old position and holds the new one: a 6 in a grid of 4
        // columns becomes row 1, column 2.
        const int moved = movedTo[std::size_t(position)];
        after.append(moved < 0 ? QModelIndex() : index(moved / _columns, moved % _columns));
    }
    _group = std::move(group);
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

}  // namespace zarvo

#pragma once

// The outbound grid of the proxies page: a table model that lays the group's items out in rows of
// as many tiles as the width allows, followed by one row without tiles (the space the page keeps
// under the last tiles). A new group is compared with the one shown by tag: an update signals only
// the rows whose tiles changed, a new order moves the tiles without a reset (the current tile and
// the scroll position stay).

#include "features/proxy/model/outbound_group_change.h"

#include <QAbstractTableModel>

#include <memory>
#include <optional>
#include <string>

namespace zarvo {

// What one tile shows.
struct ProxyTileData {
    std::string tag;
    std::string tagDisplay;
    std::string type;
    std::string groupSelectedTagDisplay;
    std::string countryCode;
    std::string organisation;
    int delay = 0;
    bool isGroup = false;
    bool used = false;  // has carried download traffic
    bool selected = false;

    static ProxyTileData of(const tcore::OutboundInfo& item, const std::string& selectedTag);
    bool operator==(const ProxyTileData&) const = default;
};

class ProxyGridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Takes the group in its order (shared with its holder, not copied). With the same tags in the
    // same order, the rows with a tile that looks different are signalled (neighbouring rows in
    // one `dataChanged`); with as many items in another order, the layout changes and the cells
    // the views keep follow their outbound; otherwise the grid is reset. `change`, when it is the
    // change from the group shown to this one (worked out with the sorting, off the event loop),
    // is applied as it is; else the groups are compared here. The group shown again changes
    // nothing.
    void setGroup(std::shared_ptr<const OrderedOutboundGroup> group, const OutboundGroupChange* change = nullptr);
    void clear();
    void setColumns(int columns);
    int columns() const { return _columns; }

    int count() const { return _group ? _group->size() : 0; }
    // The tile at a cell, or none for a cell past the last item.
    std::optional<ProxyTileData> tileAt(const QModelIndex& index) const;
    std::optional<ProxyTileData> tileAt(int position) const;
    int positionOf(const QModelIndex& index) const;
    QModelIndex indexOf(int position) const;

private:
    void restyle(std::shared_ptr<const OrderedOutboundGroup> group, const std::vector<int>& changed);
    void reorder(std::shared_ptr<const OrderedOutboundGroup> group, const std::vector<int>& movedTo);

    std::shared_ptr<const OrderedOutboundGroup> _group;
    int _columns = 1;
};

}  // namespace zarvo

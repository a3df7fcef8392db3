#pragma once

// The per-app page's applications with their stored flags, one row each.

#include "features/per_app_proxy/model/per_app_list_value.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>

#include <vector>

namespace zarvo {

class AppListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { PackageRole = Qt::UserRole + 1, RefusedRole, IconRole };

    using QAbstractListModel::QAbstractListModel;

    // A new list with its flags (the tiles move: the view resets).
    void setApps(std::vector<AppPackageInfo> apps, PerAppSelections selections);
    // New flags: only the tiles whose flags changed repaint.
    void setSelections(const PerAppSelections& selections);

    const std::vector<AppPackageInfo>& apps() const { return _apps; }
    int rowCount(const QModelIndex& parent = {}) const override;
    // Display: the name; CheckStateRole: unticked without an entry, else the entry's tick
    // (PartiallyChecked for the indeterminate one); RefusedRole: bit 2; IconRole: the decoded icon.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    qint64 flagsOf(const QString& packageName) const { return _selections.value(packageName, -1); }

    std::vector<AppPackageInfo> _apps;
    QHash<QString, int> _rows;
    PerAppSelections _selections;
    mutable QHash<QString, QPixmap> _icons;
};

}  // namespace zarvo

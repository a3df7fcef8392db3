/*
 * Keeps the applications, their flags and a lookup from package name to row, and serves them to a
 * view through roles. setApps replaces everything under a reset, while setSelections compares old
 * and new flags and signals single rows through the lookup. The lookup therefore has to match the
 * list whenever flags arrive.
 */
#include "features/per_app_proxy/widget/app_list_model.h"

#include "features/per_app_proxy/model/pkg_flag.h"
#include "features/per_app_proxy/widget/app_tile_delegate.h"

namespace zarvo {

void AppListModel::setApps(std::vector<AppPackageInfo> apps, PerAppSelections selections) {
    beginResetModel();
    _apps = std::move(apps);
    _selections = std::move(selections);
    _rows.clear();
    _rows.reserve(qsizetype(_apps.size()));
    for (int i = 0; i < int(_apps.size()); ++i) _rows.insert(_apps[std::size_t(i)].packageName, i);
    endResetModel();
}

void AppListModel::setSelections(const PerAppSelections& selections) {
    const PerAppSelections previous = std::exchange(_selections, selections);
    const auto changed = [&](const QString& name) {
        const auto row = _rows.constFind(name);
        // Flags may exist for packages that are not listed, for example while a search filters the
        // list; these have no row to signal.
        if (row == _rows.constEnd()) return;
        const QModelIndex at = index(*row);
        emit dataChanged(at, at, {Qt::CheckStateRole, RefusedRole});
    };
    for (auto it = previous.constBegin(); it != previous.constEnd(); ++it)
        if (_selections.value(it.key(), -1) != it.value()) changed(it.key());
    for (auto it = _selections.constBegin(); it != _selections.constEnd(); ++it)
        if (!previous.contains(it.key())) changed(it.key());
}

// A valid parent is a row of this flat list, and rows have no children.
int AppListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_apps.size()); }

QVariant AppListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(_apps.size())) return {};
    const AppPackageInfo& app = _apps[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return app.name;
    case PackageRole: return app.packageName;
    case Qt::CheckStateRole: {
        const qint64 flags = flagsOf(app.packageName);
        if (flags < 0) return Qt::Unchecked;
        const auto tick = checkboxValue(flags);
        // No value from checkboxValue is the third, indeterminate state, distinct from false.
        if (!tick) return Qt::PartiallyChecked;
        return *tick ? Qt::Checked : Qt::Unchecked;
    }
    case RefusedRole: {
        const qint64 flags = flagsOf(app.packageName);
        // Without the sign test, the -1 of a missing entry would match any mask.
        return flags >= 0 && (flags & bitOf(PkgFlag::forceDeselection)) != 0;
    }
    case IconRole: {
        if (app.icon.isEmpty()) return {};
        auto it = _icons.find(app.packageName);
        // Decodes and scales on first request and keeps the result by package name, since painting
        // asks for the icon repeatedly. The aspect ratio is kept, so a 96 by 48 image becomes 48
        // by 24.
        if (it == _icons.end()) {
            QPixmap pixmap;
            pixmap.loadFromData(app.icon);
            if (!pixmap.isNull())
                pixmap = pixmap.scaled(AppTileDelegate::kIconSize, AppTileDelegate::kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            it = _icons.insert(app.packageName, pixmap);
        }
        return it->isNull() ? QVariant() : QVariant(*it);
    }
    default: return {};
    }
}

}  // namespace zarvo

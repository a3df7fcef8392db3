#pragma once

// The per-app page's list of applications: a model of the listed applications with their stored
// flags, the delegate that paints a tile (three-state tick, icon, name with the refusal dot,
// package name) and the view that turns a tap, Space or Enter into a change of the tick.

#include "features/per_app_proxy/model/per_app_list_value.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>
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

class AppTileDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kTileHeight = 64;
    static constexpr int kIconSize = 48;
    static constexpr int kDotSize = 6;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The list; 88 pixels of empty space after the last tile keep it clear of the floating button.
class AppListView final : public QListView {
    Q_OBJECT
public:
    static constexpr int kBottomSpace = 88;

    AppListView(AppListModel* model, std::function<void(const QString& packageName)> toggle, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void updateGeometries() override;

private:
    void toggleAt(const QModelIndex& index);
    std::function<void(const QString&)> _toggle;
};

}  // namespace zarvo

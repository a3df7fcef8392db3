#pragma once

#include "features/log/model/log_entity.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <vector>

namespace zarvo {

// The shown log entries, oldest in the first row, so that the newest stands at the bottom.
class LogListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { LevelRole = Qt::UserRole + 1, TimeRole, MessageRole };

    using QAbstractListModel::QAbstractListModel;

    // `newestFirst` as the holder keeps it.
    void setEntries(const std::vector<LogEntity>& newestFirst);
    const std::vector<LogEntity>& entries() const { return _rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<LogEntity> _rows;
};

// One entry: the level in upper case (coloured by level) and the time on the first line, the
// message below; a thin divider under every entry but the newest.
class LogEntryDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The log list, laid out from the bottom up: while the entries do not fill the view, they stand
// at its bottom edge (the newest last), with the free space above them.
class LogListView final : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;
    // The free space above the entries (0 once they fill the view).
    int topGap() const { return _topGap; }

protected:
    void updateGeometries() override;

private:
    int _topGap = 0;
};

// The colour of a level: trace light blue, debug grey, info light green, warn orange, error red
// (accent), fatal and panic red.
QColor logLevelColor(LogLevel level);
// "2024-05-01 12:30:45.123Z".
QString logTimeText(const QDateTime& time);

}  // namespace zarvo

#pragma once

#include "features/log/model/log_entity.h"

#include <QAbstractListModel>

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

// "2024-05-01 12:30:45.123Z".
QString logTimeText(const QDateTime& time);

}  // namespace zarvo

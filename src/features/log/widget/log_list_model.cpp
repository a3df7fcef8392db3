/*
 * Takes whole snapshots of the log and turns each into row removals and insertions, or a full
 * reset when the old rows don't carry over. data() then serves the stored rows by role to the view
 * and its delegate. _rows changes only between matching begin and end calls, which Qt needs to
 * keep its indexes right.
 */
#include "features/log/widget/log_list_model.h"

#include <algorithm>

namespace zarvo {

void LogListModel::setEntries(const std::vector<LogEntity>& newestFirst) {
    std::vector<LogEntity> rows(newestFirst.rbegin(), newestFirst.rend());
    // The core's buffer moves by whole messages: when the old rows are a run inside the new ones,
    // only the rows that went and came are signalled, so the view keeps its place.
    const std::size_t oldCount = _rows.size();
    if (!_rows.empty() && !rows.empty()) {
        // Old rows A B C D and new rows C D E give dropped 2 and kept 2: rows 0 and 1 go, and E
        // comes in at row 2. An unchanged snapshot signals nothing.
        std::size_t dropped = 0;
        while (dropped < oldCount && _rows[dropped] != rows.front()) ++dropped;
        const std::size_t kept = oldCount - dropped;
        // The size check must come before std::equal, which reads `kept` elements from the new
        // rows.
        if (kept > 0 && kept <= rows.size() && std::equal(_rows.begin() + qsizetype(dropped), _rows.end(), rows.begin())) {
            if (dropped > 0) {
                beginRemoveRows({}, 0, int(dropped) - 1);
                _rows.erase(_rows.begin(), _rows.begin() + qsizetype(dropped));
                endRemoveRows();
            }
            if (rows.size() > kept) {
                beginInsertRows({}, int(kept), int(rows.size()) - 1);
                _rows.insert(_rows.end(), rows.begin() + qsizetype(kept), rows.end());
                endInsertRows();
            }
            return;
        }
    }
    // Reached when either side is empty or the old rows aren't a run at the start of the new ones.
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

// A flat list: a valid parent is a row, and rows have no children.
int LogListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_rows.size()); }

QVariant LogListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(_rows.size())) return {};
    const LogEntity& entry = _rows[std::size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case MessageRole: return extractMessage(entry.message);
        case LevelRole: return int(entry.level);
        case TimeRole: return logTimeText(entry.time);
        case Qt::AccessibleTextRole:
            return QString::fromLatin1(optionName(entry.level)).toUpper() + QLatin1Char(' ') + extractMessage(entry.message);
        default: return {};
    }
}

QString logTimeText(const QDateTime& time) {
    // Without this check an invalid time would show as a lone "Z".
    if (!time.isValid()) return {};
    const QDateTime utc = time.toUTC();
    return utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('Z');
}

}  // namespace zarvo

#include "features/log/widget/log_list_view.h"

#include "ui/theme/palette_scheme.h"

#include <QPainter>

#include <algorithm>

namespace zarvo {

namespace {
constexpr int kPadding = 8;
constexpr int kLineGap = 2;
}  // namespace

void LogListModel::setEntries(const std::vector<LogEntity>& newestFirst) {
    std::vector<LogEntity> rows(newestFirst.rbegin(), newestFirst.rend());
    // The core's buffer moves by whole messages: when the old rows are a run inside the new ones,
    // only the rows that went and came are signalled, so the view keeps its place.
    const std::size_t oldCount = _rows.size();
    if (!_rows.empty() && !rows.empty()) {
        std::size_t dropped = 0;
        while (dropped < oldCount && _rows[dropped] != rows.front()) ++dropped;
        const std::size_t kept = oldCount - dropped;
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
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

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

void LogListView::updateGeometries() {
    QListView::updateGeometries();
    // The viewport plus the gap is the whole height available, so the gap settles at once.
    const int available = viewport()->height() + _topGap;
    const int gap = std::max(0, available - contentsSize().height());
    if (gap == _topGap) return;
    _topGap = gap;
    setViewportMargins(0, gap, 0, 0);
}

QColor logLevelColor(LogLevel level) {
    // The level colours are the same in every mode.
    static const ui::ColorScheme scheme = ui::ColorScheme::fromSeed(QColor::fromRgba(kThemeSeedColor), false);
    switch (level) {
        case LogLevel::trace: return scheme.logTrace;
        case LogLevel::debug: return scheme.logDebug;
        case LogLevel::info: return scheme.logInfo;
        case LogLevel::warn: return scheme.logWarn;
        case LogLevel::error: return scheme.logError;
        case LogLevel::fatal:
        case LogLevel::panic: return scheme.logPanic;
    }
    return scheme.logDebug;
}

QString logTimeText(const QDateTime& time) {
    if (!time.isValid()) return {};
    const QDateTime utc = time.toUTC();
    return utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('Z');
}

void LogEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    const QRect area = option.rect.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QFontMetrics metrics(option.font);
    const auto level = static_cast<LogLevel>(index.data(LogListModel::LevelRole).toInt());
    QFont strong = option.font;
    strong.setBold(true);
    painter->setFont(strong);
    painter->setPen(logLevelColor(level));
    const QRect firstLine(area.left(), area.top(), area.width(), metrics.height());
    const Qt::Alignment leading = option.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    const Qt::Alignment trailing = option.direction == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight;
    painter->drawText(firstLine, leading | Qt::AlignVCenter, QString::fromLatin1(optionName(level)).toUpper());
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::PlaceholderText));
    // The time reads left to right in every language ("2026-12-16 13:52:07.120Z"): a left-to-right
    // mark in front keeps a right-to-left context from reordering its parts.
    painter->drawText(firstLine, trailing | Qt::AlignVCenter,
                      QChar(0x200E) + index.data(LogListModel::TimeRole).toString());
    painter->setPen(option.palette.color(QPalette::Text));
    const QRect message(area.left(), firstLine.bottom() + kLineGap, area.width(), area.bottom() - firstLine.bottom() - kLineGap);
    painter->drawText(message, leading | Qt::AlignTop | Qt::TextWordWrap, index.data(LogListModel::MessageRole).toString());
    if (index.row() + 1 < index.model()->rowCount()) {
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.left(), option.rect.bottom(), option.rect.right(), option.rect.bottom());
    }
    painter->restore();
}

QSize LogEntryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QFontMetrics metrics(option.font);
    const int width = std::max(option.rect.width(), 200) - 2 * kPadding;
    const QRect text = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap,
                                            index.data(LogListModel::MessageRole).toString());
    return {width + 2 * kPadding, 2 * kPadding + metrics.height() + kLineGap + text.height()};
}

}  // namespace zarvo

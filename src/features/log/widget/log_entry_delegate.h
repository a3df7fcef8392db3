#pragma once

#include "features/log/model/log_entity.h"

#include <QStyledItemDelegate>

namespace zarvo {

// One entry: the level in upper case (coloured by level) and the time on the first line, the
// message below; a thin divider under every entry but the newest.
class LogEntryDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The colour of a level: trace light blue, debug grey, info light green, warn orange, error red
// (accent), fatal and panic red.
QColor logLevelColor(LogLevel level);

}  // namespace zarvo

/*
 * Draws a log entry as a bold level and a time sharing the first line, with the wrapped message
 * beneath, and reports the height this takes. paint() and sizeHint() repeat the same sums over
 * padding, line height and gap, so a layout change has to be made in both or messages get cut off.
 * Both read the entry through LogListModel's roles.
 */
#include "features/log/widget/log_entry_delegate.h"

#include "features/log/widget/log_list_model.h"
#include "ui/theme/palette_scheme.h"

#include <QPainter>

#include <algorithm>

namespace zarvo {

namespace {
constexpr int kPadding = 8;
constexpr int kLineGap = 2;
}  // namespace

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
    // Reached when no case matches, which is possible because paint() casts a plain int to the
    // enum.
    return scheme.logDebug;
}

void LogEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The painter is shared with the rest of the view, so the font and pen changes are undone by
    // restore() at the end.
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
    // QRect::bottom() is the last pixel row inside. For a row at 0 with line height 16 and a
    // message 30 high, sizeHint() gives 64: the first line covers 8 to 23, the area ends at 55,
    // and 55 - 23 - 2 leaves exactly 30.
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
    // The floor keeps the wrapping width usable when the option's rectangle is narrow or still
    // empty: at least 200 - 16 = 184.
    const int width = std::max(option.rect.width(), 200) - 2 * kPadding;
    const QRect text = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap,
                                            index.data(LogListModel::MessageRole).toString());
    return {width + 2 * kPadding, 2 * kPadding + metrics.height() + kLineGap + text.height()};
}

}  // namespace zarvo

/*
 * Gives the updater's views their label, font scaling and access to the notifier.
 */
#include "features/tolvane/widget/update_view_parts.h"

#include <QFont>
#include <QLabel>

namespace zarvo::update_view_parts {

QLabel* wrappingLabel(QWidget* parent, const QString& objectName) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Scales the widget's current font, so repeated calls multiply. The font must be sized in points,
// and leaving out `bold` clears an earlier bold.
void scaleFont(QWidget* widget, qreal factor, bool bold) {
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(bold);
    widget->setFont(font);
}

std::shared_ptr<ZarvoUpdateNotifier> updater(state::Container& container) { return container.notifier(zarvoUpdateProvider); }

}  // namespace zarvo::update_view_parts

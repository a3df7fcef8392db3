#pragma once

// What the updater's views share: a wrapping label, a scaled font and the updater itself.

#include "core/state/container.h"
#include "features/tolvane/update/zarvo_update.h"

#include <QString>

#include <memory>

class QLabel;
class QWidget;

namespace zarvo::update_view_parts {

QLabel* wrappingLabel(QWidget* parent, const QString& objectName);
void scaleFont(QWidget* widget, qreal factor, bool bold = false);
std::shared_ptr<ZarvoUpdateNotifier> updater(state::Container& container);

}  // namespace zarvo::update_view_parts

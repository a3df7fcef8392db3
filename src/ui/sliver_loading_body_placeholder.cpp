/*
 * Builds a column with a single progress bar held in the middle by stretches above and below it.
 */
#include "ui/sliver_loading_body_placeholder.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace zarvo {

SliverLoadingBodyPlaceholder::SliverLoadingBodyPlaceholder(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loadingPlaceholder"));
    auto* layout = new QVBoxLayout(this);
    auto* busy = new QProgressBar(this);
    // An equal minimum and maximum of 0 puts the bar in its endless busy state.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(160);
    layout->addStretch();
    layout->addWidget(busy, 0, Qt::AlignHCenter);
    layout->addStretch();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

}  // namespace zarvo

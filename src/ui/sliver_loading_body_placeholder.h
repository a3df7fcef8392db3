#pragma once

#include <QWidget>

namespace zarvo {

// Fills the rest of a scrolling page with a centred busy indicator.
class SliverLoadingBodyPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit SliverLoadingBodyPlaceholder(QWidget* parent = nullptr);
};

}  // namespace zarvo

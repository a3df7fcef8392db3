#pragma once

#include <QIcon>
#include <QWidget>

namespace zarvo {

// Fills the rest of a scrolling page with a centred icon, a gap of 16 and the message.
class SliverErrorBodyPlaceholder : public QWidget {
    Q_OBJECT
public:
    SliverErrorBodyPlaceholder(const QString& message, const QIcon& icon, QWidget* parent = nullptr);
};

}  // namespace zarvo

#pragma once

#include "core/state/container.h"

#include <QWidget>

namespace zarvo {

class ExpiredCard;

// The expired card while the key has expired; otherwise nothing, taking no room.
class ZarvoAccessBanner final : public QWidget {
    Q_OBJECT
public:
    explicit ZarvoAccessBanner(state::Container& container, QWidget* parent = nullptr);
    ExpiredCard* card() const { return _card; }

private:
    state::Container& _container;
    ExpiredCard* _card = nullptr;
};

}  // namespace zarvo

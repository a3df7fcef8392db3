#pragma once

#include "core/state/container.h"
#include "features/tolvane/model/zarvo_access.h"

#include <QWidget>

#include <optional>

namespace zarvo {

// Follows the access state: the pairing card while a key is needed, the expired card when the key
// has expired, the no-server notice otherwise.
class ZarvoAccessNotice final : public QWidget {
    Q_OBJECT
public:
    explicit ZarvoAccessNotice(state::Container& container, QWidget* parent = nullptr);
    QWidget* content() const { return _content; }

private:
    void present(ZarvoAccess access);

    state::Container& _container;
    std::optional<ZarvoAccess> _shown;
    QWidget* _content = nullptr;
};

}  // namespace zarvo

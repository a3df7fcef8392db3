/*
 * Watches the access state, builds the expired-access card when the key expires and deletes it
 * once the state is anything else, so card() is null while there is nothing to show.
 */
#include "features/tolvane/widget/zarvo_access_banner.h"

#include "core/state/view_subscription.h"
#include "features/tolvane/notifier/tolvane_providers.h"
#include "features/tolvane/widget/expired_card.h"

#include <QVBoxLayout>

namespace zarvo {

ZarvoAccessBanner::ZarvoAccessBanner(state::Container& container, QWidget* parent) : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("zarvoAccessBanner"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    state::observe(this, container, zarvoAccessProvider, [this](const auto&, const ZarvoAccess& access) {
        const bool expired = access == ZarvoAccess::expired;
        if (expired && !_card) {
            _card = new ExpiredCard(_container, this);
            layout()->addWidget(_card);
        } else if (!expired && _card) {
            delete _card;
            _card = nullptr;
        }
        // Layouts skip hidden widgets, so hiding the banner gives up its room and its spacing too.
        setVisible(expired);
    });
}

}  // namespace zarvo

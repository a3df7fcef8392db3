/*
 * Fills one slot with the view that fits the access state: each change goes to present(), which
 * sorts it into one of three kinds and swaps the child widget only when the kind differs from the
 * last one.
 */
#include "features/tolvane/widget/zarvo_access_notice.h"

#include "core/state/view_subscription.h"
#include "features/tolvane/notifier/tolvane_providers.h"
#include "features/tolvane/widget/expired_card.h"
#include "features/tolvane/widget/pair_card.h"
#include "features/tolvane/widget/tolvane_no_server_notice.h"

#include <QVBoxLayout>

namespace zarvo {

ZarvoAccessNotice::ZarvoAccessNotice(state::Container& container, QWidget* parent) : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("zarvoAccessNotice"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    state::observe(this, container, zarvoAccessProvider, [this](const auto&, const ZarvoAccess& access) { present(access); });
}

void ZarvoAccessNotice::present(ZarvoAccess access) {
    // The three views: the same kind of view is kept (with its flags) across changes.
    const auto kind = [](ZarvoAccess a) {
        return a == ZarvoAccess::needKey ? ZarvoAccess::needKey : a == ZarvoAccess::expired ? ZarvoAccess::expired : ZarvoAccess::noServer;
    };
    // _shown is empty until the first call, so that call builds a view. Later, two states that
    // both map to noServer compare equal and the widget stays.
    if (_shown && kind(*_shown) == kind(access)) return;
    _shown = access;
    // Null the first time, which delete accepts; afterwards the destroyed widget drops out of the
    // layout by itself.
    delete _content;
    switch (kind(access)) {
    case ZarvoAccess::needKey: _content = new PairCard(_container, this); break;
    case ZarvoAccess::expired: _content = new ExpiredCard(_container, this); break;
    default: _content = new TolvaneNoServerNotice(_container, this); break;
    }
    layout()->addWidget(_content);
}

}  // namespace zarvo

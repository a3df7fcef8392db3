#pragma once

// "DNS": the remote resolver and its domain strategy, fake DNS, and the resolver of outbound
// servers (direct) with its domain strategy. Each row writes its option at once.

#include "features/settings/widget/settings_list_page.h"

namespace zarvo {

class DnsOptionsPage final : public SettingsListPage {
    Q_OBJECT
public:
    DnsOptionsPage(state::Container& container, std::function<void()> back, QWidget* parent = nullptr);
};

}  // namespace zarvo

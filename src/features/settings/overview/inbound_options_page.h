#pragma once

// "Inbound": the service mode, strict route, the TUN implementation, the mixed, redirect and
// direct ports (each with its enable switch at its end) and LAN sharing. Each row writes its
// option at once.

#include "features/settings/widget/settings_list_page.h"

namespace zarvo {

class InboundOptionsPage final : public SettingsListPage {
    Q_OBJECT
public:
    InboundOptionsPage(state::Container& container, std::function<void()> back, QWidget* parent = nullptr);
};

}  // namespace zarvo

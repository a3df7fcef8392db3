#pragma once

// "General": the application's own settings (language, theme, analytics, IP check, closing, start
// at login, silent start, memory limit, debug mode) and the general core options (log level,
// connection test address, URL-test interval, Clash API port, status icons, xray-core). Each row
// writes its setting at once.

#include "features/settings/widget/settings_list_page.h"
#include "features/settings/widget/settings_rows.h"

namespace zarvo {

class GeneralPage final : public SettingsListPage {
    Q_OBJECT
public:
    GeneralPage(state::Container& container, std::function<void()> back, QWidget* parent = nullptr);
};

}  // namespace zarvo

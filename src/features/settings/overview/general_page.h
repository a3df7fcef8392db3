#pragma once

// "General": the application's own settings (language, theme, analytics, IP check, closing, start
// at login, silent start, memory limit, debug mode) and the general core options (log level,
// connection test address, URL-test interval, Clash API port, status icons, xray-core). Each row
// writes its setting at once.

#include "features/settings/widget/settings_list_page.h"
#include "features/settings/widget/settings_rows.h"

#include <chrono>

namespace zarvo {

// A duration in its largest whole unit (600 s reads "10 minutes", 5400 s "1 hour"); nothing
// below a second.
QString approximateDuration(std::chrono::seconds duration, const Translations& texts);

// The URL-test interval: the stored interval as an approximate duration; a tap opens a slider of
// whole minutes (0 to 60) whose result is stored in minutes.
class UrlTestIntervalTile final : public PrefTile {
    Q_OBJECT
public:
    explicit UrlTestIntervalTile(state::Container& container, QWidget* parent = nullptr);
    QCoro::Task<> pick();

protected:
    void refresh() override;
};

class GeneralPage final : public SettingsListPage {
    Q_OBJECT
public:
    GeneralPage(state::Container& container, std::function<void()> back, QWidget* parent = nullptr);
};

}  // namespace zarvo

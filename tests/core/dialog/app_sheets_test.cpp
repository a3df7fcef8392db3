#include "core/dialog/app_sheets.h"
#include "core/state/scheduler.h"

#include <gtest/gtest.h>

using namespace zarvo;

// Until the shell binds it (or with nothing to show on), every sheet completes at once.
TEST(AppSheets, AnUnboundOpenerShowsNothingAndCompletesAtOnce) {
    state::ManualScheduler scheduler;
    state::Container c({}, &scheduler);
    const auto sheets = c.read(appSheetsProvider);
    ASSERT_NE(sheets, nullptr);
    auto add = sheets->showAddProfile(QStringLiteral("https://example.invalid/sub"), true);
    auto list = sheets->showProfilesOverview();
    auto rules = sheets->showPredefinedRules();
    auto apps = sheets->showAutoAppsSelection(AppProxyMode::include);
    EXPECT_TRUE(add.isReady() && list.isReady() && rules.isReady() && apps.isReady());
}

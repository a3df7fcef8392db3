/*
 * Checks that containers built with noticeWidgetOverrides resolve the notice services to their
 * overlay forms, and that reading these services without the overrides throws std::logic_error.
 */
#include "ui/notice_widgets.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/in_app_notification_controller.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zarvo {
namespace {

TEST(NoticeServicesTest, TheOverlayFormsAreBoundOnlyWhereTheirOverridesAreGiven) {
    state::Container bound(noticeWidgetOverrides());
    // Equality here means one shared object: the service and the overlay code must not end up with
    // separate controllers.
    EXPECT_EQ(bound.read(toastServiceProvider), bound.read(ui::inAppNotificationControllerProvider));
    EXPECT_EQ(bound.read(dialogServiceProvider), bound.read(ui::dialogNotifierProvider));
    EXPECT_NE(std::dynamic_pointer_cast<DialogErrorAlertService>(bound.read(errorAlertServiceProvider)), nullptr);

    state::Container unbound;
    EXPECT_THROW(unbound.read(toastServiceProvider), std::logic_error);
    EXPECT_THROW(unbound.read(errorAlertServiceProvider), std::logic_error);
    EXPECT_THROW(unbound.read(dialogServiceProvider), std::logic_error);
}

}  // namespace
}  // namespace zarvo

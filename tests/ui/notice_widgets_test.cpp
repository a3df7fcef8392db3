#include "ui/custom_toast.h"
#include "ui/notice_widgets.h"

#include "support/test_env.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace zarvo {
namespace {

TEST(CustomToastTest, ShowsPlainTextNoticesOneAtATime) {
    QWidget window;
    window.resize(400, 300);
    window.show();
    CustomToastService service([&window] { return &window; });

    service.showErrorToast(QStringLiteral("<b>Bad response</b>"));
    auto* first = service.current();
    ASSERT_NE(first, nullptr);
    auto* message = first->findChild<QLabel*>(QStringLiteral("customToastMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("<b>Bad response</b>"));
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_TRUE(message->wordWrap());
    EXPECT_LE(first->geometry().left(), 16);
    EXPECT_GE(first->geometry().bottom(), 300 - 16 - first->height());

    QPointer<QWidget> old = first;
    service.showSuccessToast(QStringLiteral("Profile updated successfully"));
    test::drainEvents();
    EXPECT_TRUE(old.isNull()) << "a new notice replaces the one on screen";
    EXPECT_EQ(CustomToast::success(QString()).duration, std::chrono::seconds(3));
    EXPECT_EQ(CustomToast::error(QString()).duration, std::chrono::seconds(5));

    CustomToast brief = CustomToast::success(QStringLiteral("gone soon"));
    brief.duration = std::chrono::milliseconds(0);
    QPointer<QWidget> shown = brief.show(&window);
    EXPECT_TRUE(test::waitUntil([&] { return shown.isNull(); })) << "the notice closes by itself";

    CustomToastService headless([] { return nullptr; });
    headless.showErrorToast(QStringLiteral("nowhere"));
    EXPECT_EQ(headless.current(), nullptr);
}

TEST(NoticeServicesTest, TheMessageBoxAlertShowsThePairAndCompletesWhenClosed) {
    MessageBoxErrorAlertService alerts;
    auto shown = alerts.showCustomAlertFromErr(ErrorPair{QStringLiteral("Failed to add profile"), QStringLiteral("<i>Bad response</i>")});
    QMessageBox* box = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        for (auto* w : QApplication::topLevelWidgets())
            if ((box = qobject_cast<QMessageBox*>(w)) && box->isVisible()) return true;
        return false;
    }));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Failed to add profile"));
    EXPECT_EQ(box->text(), QStringLiteral("<i>Bad response</i>"));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_FALSE(shown.isReady());
    box->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(test::waitUntil([&] { return shown.isReady(); }));
}

TEST(NoticeServicesTest, TheWidgetFormsAreBoundOnlyWhereTheirOverridesAreGiven) {
    state::Container bound(noticeWidgetOverrides());
    EXPECT_NE(std::dynamic_pointer_cast<CustomToastService>(bound.read(toastServiceProvider)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<MessageBoxErrorAlertService>(bound.read(errorAlertServiceProvider)), nullptr);

    state::Container unbound;
    EXPECT_THROW(unbound.read(toastServiceProvider), std::logic_error);
    EXPECT_THROW(unbound.read(errorAlertServiceProvider), std::logic_error);
}

}  // namespace
}  // namespace zarvo

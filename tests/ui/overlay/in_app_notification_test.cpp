// Toasts: one at a time, their durations on the scheduler's clock, their place above an open
// dialog, and the warning while there is no notice layer.

#include "support/log_capture.h"
#include "support/overlay_kit.h"
#include "ui/custom_toast.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/in_app_notification_controller.h"
#include "ui/theme/palette_scheme.h"
#include "ui/theme/theme.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace zarvo::ui {
namespace {

using namespace std::chrono_literals;

// Each test gets a fresh 900 by 700 window and a manual clock, so a toast's time passes when the
// test advances the clock and no test waits in real time. The two members are shared with every
// controller a test makes.
class InAppNotificationTest : public ::testing::Test {
protected:
    InAppNotificationController controller() {
        // The layer is handed over as a callable that reads the window's notice layer when it is
        // called. It captures the fixture and the clock goes in by address, so a controller must
        // not outlive the test that made it.
        return InAppNotificationController({[this]() -> NoticeLayer* { return at.notices; }, &clock});
    }

    test::OverlayWindow at{QSize(900, 700)};
    state::ManualScheduler clock;
};

TEST_F(InAppNotificationTest, ASecondToastReplacesTheFirst) {
    auto toasts = controller();
    QPointer<CustomToastView> first = toasts.showError(QStringLiteral("first"));
    ASSERT_NE(first, nullptr);
    QPointer<CustomToastView> second = toasts.showSuccess(QStringLiteral("<b>second</b>"));
    test::drainEvents();
    EXPECT_TRUE(first.isNull()) << "only one toast at a time";
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(at.notices->current(), second.data());
    // The tags come back unchanged and the format is plain text, so markup in a message is shown
    // as typed and not rendered.
    EXPECT_EQ(second->messageLabel()->text(), QStringLiteral("<b>second</b>"));
    EXPECT_EQ(second->messageLabel()->textFormat(), Qt::PlainText);
    // The first one's time does not end the second.
    clock.advance(4s);
    EXPECT_FALSE(second.isNull());
}

// `kind` selects the show call and also serves as the message and the name of the test case;
// `stays` is the time after which the toast must be gone.
struct DurationCase {
    const char* kind;
    std::chrono::milliseconds stays;
};

class ToastDurationTest : public InAppNotificationTest, public ::testing::WithParamInterface<DurationCase> {};

TEST_P(ToastDurationTest, StaysForItsDuration) {
    auto toasts = controller();
    const QString kind = QString::fromUtf8(GetParam().kind);
    // "infoGiven" matches none of the three names and takes the last branch, which passes its own
    // 1500 ms. The info toast is thus tested both with its default of 3 s and with a given time.
    QPointer<CustomToastView> toast = kind == u"error"     ? toasts.showError(kind)
                                      : kind == u"success" ? toasts.showSuccess(kind)
                                      : kind == u"info"    ? toasts.showInfoToast(kind)
                                                           : toasts.showInfoToast(kind, 1500ms);
    ASSERT_NE(toast, nullptr);
    // The two steps close in on the end: an error toast is checked at 4999 ms and again at 5000
    // ms, so a time that is off by one millisecond either way fails.
    clock.advance(GetParam().stays - 1ms);
    test::drainEvents();
    EXPECT_FALSE(toast.isNull()) << "still there just before its time";
    clock.advance(1ms);
    test::drainEvents();
    EXPECT_TRUE(toast.isNull()) << "gone at its time";
    EXPECT_FALSE(at.notices->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ToastDurationTest,
                         ::testing::Values(DurationCase{"error", 5s}, DurationCase{"success", 3s}, DurationCase{"info", 3s},
                                           DurationCase{"infoGiven", 1500ms}),
                         [](const auto& info) { return std::string(info.param.kind); });

TEST_F(InAppNotificationTest, TheToastStandsAtTheBottomCentreAboveAnOpenDialog) {
    DialogNotifier dialogs(*at.container);
    auto open = at.run(dialogs.showOk(QStringLiteral("Title"), QStringLiteral("Message")));
    ASSERT_EQ(at.layer->panels().size(), 1u);
    auto toasts = controller();
    QPointer<CustomToastView> toast = toasts.showInfoToast(QStringLiteral("Profile saved successfully"));
    ASSERT_NE(toast, nullptr);
    // The toast's own coordinates are relative to its parent, so its corner is mapped to the
    // window before it is compared with window positions.
    const QRect box(toast->mapTo(&at.window, QPoint(0, 0)), toast->size());
    // QRect::bottom() is the last row inside the box, one less than top plus height, so 1 is added
    // to get the edge: 620 in a window 700 high.
    EXPECT_EQ(box.bottom() + 1, 700 - 80) << "80 above the bottom";
    EXPECT_NEAR(box.center().x(), 450, 1) << "centred";
    EXPECT_GE(box.left(), 16);
    // Drawn above the barrier and the dialog.
    const auto siblings = at.window.children();
    // Qt paints sibling widgets in the order of the parent's child list, so a later index means
    // nearer to the viewer.
    EXPECT_GT(siblings.indexOf(at.notices), siblings.indexOf(at.layer));
    // childAt returns the deepest widget at the point, which may be a label inside the toast, so a
    // descendant counts as a hit too.
    QWidget* hit = at.window.childAt(box.center());
    EXPECT_TRUE(hit == toast.data() || toast->isAncestorOf(hit)) << "the toast is what a click there reaches";

    // A long text wraps within the margins of 16 on each side.
    QPointer<CustomToastView> wide = toasts.showInfoToast(QString(400, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("word ")));
    const QRect wideBox(wide->mapTo(&at.window, QPoint(0, 0)), wide->size());
    EXPECT_GE(wideBox.left(), 16);
    EXPECT_LE(wideBox.right(), 900 - 16);
    at.layer->dismissTop();
    ASSERT_TRUE(test::waitUntil([&] { return open->done; }));
}

TEST_F(InAppNotificationTest, TheIconTakesItsKindsColourFromTheAppSheetInEitherTheme) {
    auto toasts = controller();
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        // The sheet and the expected inks come from the same scheme, so the test holds for
        // whatever colours the seed gives.
        const ColorScheme scheme = ColorScheme::fromSeed(QColor::fromRgba(kThemeSeedColor), dark);
        at.window.setStyleSheet(styleSheet(scheme, QString()));
        const struct {
            // Showing the second toast replaces the first, yet both are inspected below. This
            // relies on the replaced one staying alive until events are drained at the end of the
            // pass.
            QPointer<CustomToastView> toast;
            QColor ink;
        } kinds[] = {{toasts.showError(QStringLiteral("failed")), scheme.toastError},
                     {toasts.showSuccess(QStringLiteral("saved")), scheme.primary}};
        for (const auto& kind : kinds) {
            ASSERT_NE(kind.toast, nullptr);
            auto* icon = kind.toast->findChild<QLabel*>(QStringLiteral("customToastIcon"));
            ASSERT_NE(icon, nullptr);
            // Style sheet colours reach the palette when a widget is polished; this forces it now,
            // without waiting for the icon to be painted.
            icon->ensurePolished();
            EXPECT_EQ(icon->palette().color(QPalette::WindowText).rgb(), kind.ink.rgb()) << icon->property("alert").toString().toStdString();
        }
        test::drainEvents();
    }
}

TEST_F(InAppNotificationTest, WithoutANoticeLayerItWarnsAndShowsNothing) {
    test::LogCapture logs;
    InAppNotificationController toasts({[]() -> NoticeLayer* { return nullptr; }, &clock});
    EXPECT_EQ(toasts.showError(QStringLiteral("nowhere")), nullptr);
    toasts.showSuccessToast(QStringLiteral("nowhere"));
    EXPECT_EQ(logs.count(QStringLiteral("InAppNotificationController"), QStringLiteral("failed to show notification, overlay may not be ready")), 2);
    // A refused toast must not leave a timer behind on the scheduler.
    EXPECT_EQ(clock.pendingCount(), 0u);
}

}  // namespace
}  // namespace zarvo::ui

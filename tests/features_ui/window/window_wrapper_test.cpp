// The close button's rule on a real window with the overlay layer: ask (one dialog for two
// clicks; remember ticked or not), hide, exit, and hide while the overlay layer is missing.

#include "core/preferences/preferences.h"
#include "features/window/notifier/window_notifier.h"
#include "features/window/recording_window.h"
#include "features/window/widget/window_wrapper.h"
#include "support/overlay_kit.h"
#include "ui/overlay/overlay_panel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>

#include <gtest/gtest.h>

namespace zarvo::test {
namespace {

// Sends close events to a window and reads the outcome from a recording window manager, the
// overlay's panels and the stored preference. The wrapper refuses each event and then hides, quits
// or asks by itself, so the window outlives a close and can be closed again in the same test.
// clickClose() makes the event and press() answers the dialog, waiting until its panel is gone.
class WindowWrapperTest : public ::testing::Test {
protected:
    // Quitting gets an abort step that finishes at once and touches no connection. The initializer
    // uses window, so window has to stay declared ahead of at.
    WindowWrapperTest()
        : at({900, 700},
             {windowManagerProvider.overrideWithValue(std::static_pointer_cast<WindowManager>(window)),
              quitConnectionAbortProvider.overrideWithValue(QuitConnectionAbort([]() -> QCoro::Task<> { co_return; }))}) {
        wrapper = new WindowWrapper(*at.container, &at.window);
    }

    void setAction(ActionsAtClosing action) { at.container->notifier(Preferences::actionAtClose)->update(action); }
    void clickClose() {
        QCloseEvent event;
        QCoreApplication::sendEvent(&at.window, &event);
        EXPECT_FALSE(event.isAccepted());
        drainEvents();
    }
    ui::OverlayPanel* dialog() { return at.layer->top(); }
    void press(const char* name) {
        // An ASSERT in a helper returns from the helper alone, and the test goes on after it.
        ASSERT_NE(dialog(), nullptr);
        auto* button = dialog()->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
        ASSERT_TRUE(waitUntil([&] { return at.layer->panels().empty(); }));
        drainEvents();
    }

    std::shared_ptr<RecordingWindow> window = std::make_shared<RecordingWindow>();
    OverlayWindow at;
    WindowWrapper* wrapper = nullptr;
};

TEST_F(WindowWrapperTest, AskHideWithoutRememberingAsksAgainNextTime) {
    clickClose();
    clickClose();  // a second click while the dialog is open opens no second one
    ASSERT_EQ(at.layer->panels().size(), 1u);
    EXPECT_TRUE(wrapper->closingDialogOpen());
    press("hide");
    EXPECT_EQ(window->count("hide"), 1);
    EXPECT_EQ(at.container->read(Preferences::actionAtClose), ActionsAtClosing::ask);
    EXPECT_FALSE(wrapper->closingDialogOpen());

    clickClose();
    EXPECT_EQ(at.layer->panels().size(), 1u);
}

TEST_F(WindowWrapperTest, AskCloseWithRememberStoresExitAndQuits) {
    clickClose();
    ASSERT_NE(dialog(), nullptr);
    dialog()->findChild<QCheckBox*>(QStringLiteral("remember"))->click();
    press("close");
    ASSERT_TRUE(waitUntil([&] { return window->count("destroy") == 1; }));
    EXPECT_EQ(at.container->read(Preferences::actionAtClose), ActionsAtClosing::exit);

    clickClose();  // from now on a close quits without asking
    EXPECT_TRUE(at.layer->panels().empty());
    // The recorder counts destroy without ending the window, so the second quit brings the count
    // to 2.
    EXPECT_TRUE(waitUntil([&] { return window->count("destroy") == 2; }));
}

TEST_F(WindowWrapperTest, StoredHideAndExitActWithoutADialog) {
    setAction(ActionsAtClosing::hide);
    clickClose();
    EXPECT_EQ(window->count("hide"), 1);
    EXPECT_TRUE(at.layer->panels().empty());

    setAction(ActionsAtClosing::exit);
    clickClose();
    EXPECT_TRUE(waitUntil([&] { return window->count("destroy") == 1; }));
}

TEST_F(WindowWrapperTest, WithoutTheOverlayLayerACloseHides) {
    // The stored action is still the default, which asks, as the first test shows; with no layer
    // to ask in, the wrapper hides the window. The root key is cleared along with the layer.
    delete at.layer.data();
    at.container->read(ui::rootNavKeyProvider)->layer = nullptr;
    clickClose();
    EXPECT_EQ(window->count("hide"), 1);
    EXPECT_EQ(window->count("destroy"), 0);
}

}  // namespace
}  // namespace zarvo::test

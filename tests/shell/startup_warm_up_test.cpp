// The start's warm-up: what it begins on its workers is there afterwards, and a start-up after it
// sets the core up over the gRPC runtime that the warm-up held and gave back.

#include "startup_warm_up.h"

#include "bootstrap.h"
#include "core/logger/logger_controller.h"
#include "core/notification/recording_notices.h"
#include "support/startup_options.h"
#include "support/test_env.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace zarvo;

namespace {

TEST(StartupWarmUpTest, LoadsTheCoreLibraryAndAStartUpAfterItSetsTheCoreUp) {
    const QString library = QStringLiteral(ZARVO_BIN_DIR "/libtavrik-core.so");
    {
        StartupWarmUp warmUp;
        warmUp.startCore(library);
    }
    void* loaded = ::dlopen(library.toUtf8().constData(), RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(loaded, nullptr) << "the warm-up leaves the core library loaded";
    if (loaded) ::dlclose(loaded);

    test::TempHome home;
    BootstrapOptions o = test::startupOptionsUnder(home.path(), library);
    o.consoleSink = [](const QString&) {};
    o.makeAppView = [](state::Container&) {
        auto* view = new QLabel(QStringLiteral("app"));
        view->setObjectName(QStringLiteral("app"));
        return view;
    };
    auto toasts = std::make_shared<RecordingToastService>();
    o.overrides.push_back(toastServiceProvider.overrideWithValue(std::static_pointer_cast<ToastService>(toasts)));
    {
        StartupController controller(std::move(o));
        controller.start();
        ASSERT_TRUE(test::waitUntil([&] { return controller.shownWindow() != nullptr; }));
        EXPECT_EQ(controller.shownWindow()->objectName(), QStringLiteral("app")) << "no boot error screen";
        EXPECT_TRUE(toasts->errors.isEmpty()) << toasts->errors.join(QStringLiteral("; ")).toStdString();
        delete controller.shownWindow();
    }
    log::LoggerController::reset();
    qInstallMessageHandler(nullptr);
}

}  // namespace

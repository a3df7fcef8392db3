/*
 * Ends the intro with a coroutine that can wait once, for analytics to be switched off, before it
 * writes the completed flag. It holds the container by reference, so the container must outlive
 * that wait.
 */
#include "features/intro/notifier/intro_completion.h"

#include "core/analytics/analytics_controller.h"
#include "core/logger/logger.h"
#include "core/preferences/preferences.h"

namespace zarvo {

namespace {

const log::Logger& introLogger() {
    static const log::Logger logger(QStringLiteral("IntroPage"), log::Category::presentation);
    return logger;
}

}  // namespace

QCoro::Task<> completeIntro(state::Container& container) {
    const auto analytics = container.read(analyticsControllerProvider);
    // With no value at hand the step is skipped, so requireValue runs only after hasValue has
    // confirmed one.
    if (analytics.hasValue() && !analytics.requireValue()) {
        introLogger().info(QStringLiteral("disabling analytics per user request"));
        auto disabling = container.notifier(analyticsControllerProvider)->disableAnalytics();
        const auto disabled = co_await disabling;
        if (!disabled) introLogger().error(QStringLiteral("could not disable analytics"), disabled.error());
    }
    container.notifier(Preferences::introCompleted)->update(true);
}

}  // namespace zarvo

#pragma once

#include "core/logger/logger.h"
#include "core/state/providers.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace zarvo {

// Whether the app starts at login. Read from the system when built and again every 15 minutes,
// so a change made behind the app's back shows.
class AutoStartNotifier final : public state::AsyncNotifier<bool>, private log::InfraLogger<AutoStartNotifier> {
public:
    static constexpr std::chrono::seconds kRefreshPeriod{900};

    QCoro::Task<bool> build(state::Ref& ref) override;

    // Switch start at login on or off; a switch the system refuses is logged and leaves the value.
    void enable();
    void disable();
    // Reads the system's switch again; yields and stores it.
    bool updateStatus();

private:
    void switchTo(bool on);
    void startTimer(state::Scheduler& scheduler);

    std::shared_ptr<bool> _timerAlive;
};

// Kept alive; the start-up's "auto start service" row waits for its first value.
extern const state::AsyncNotifierProvider<AutoStartNotifier> autoStartNotifierProvider;

}  // namespace zarvo

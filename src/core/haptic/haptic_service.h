#pragma once

// Haptic feedback on user actions, when the user has it on.

#include "core/state/providers.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace zarvo {

enum class HapticImpact { light, medium, heavy };

// The platform's feedback device.
class FeedbackDevice {
public:
    virtual ~FeedbackDevice() = default;
    virtual void impact(HapticImpact strength) = 0;
};

// Linux desktops have no feedback device: impacts are dropped.
class NoFeedbackDevice final : public FeedbackDevice {
public:
    void impact(HapticImpact) override {}
};

// The device impacts go to (kept alive; the platform's own, tests give a recording one).
extern const state::Provider<std::shared_ptr<FeedbackDevice>> feedbackDeviceProvider;

// Whether feedback is on: "haptic_feedback" as stored when the service is first used (absent:
// on). Nothing writes the key; a value stored earlier is honoured until the next build.
class HapticService final : public state::Notifier<bool> {
public:
    bool build(state::Ref& ref) override;

    QCoro::Task<> lightImpact() { return impact(HapticImpact::light); }
    QCoro::Task<> mediumImpact() { return impact(HapticImpact::medium); }
    QCoro::Task<> heavyImpact() { return impact(HapticImpact::heavy); }

private:
    QCoro::Task<> impact(HapticImpact strength);
    std::shared_ptr<FeedbackDevice> _device;
};

extern const state::NotifierProvider<HapticService> hapticServiceProvider;

}  // namespace zarvo

#pragma once

// A test double of the feedback device: it records each impact.

#include "core/haptic/haptic_service.h"

#include <vector>

namespace zarvo {

class RecordingFeedbackDevice final : public FeedbackDevice {
public:
    void impact(HapticImpact strength) override { impacts.push_back(strength); }
    std::vector<HapticImpact> impacts;
};

}  // namespace zarvo

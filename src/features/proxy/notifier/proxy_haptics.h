#pragma once

// The haptic taps of the proxies area: a light one before a delay test, a medium one when the exit
// address is revealed. They go to the app's haptic service; tests override the entry.

#include "core/state/providers.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace zarvo {

class ProxyHaptics {
public:
    virtual ~ProxyHaptics() = default;
    virtual QCoro::Task<> lightImpact() = 0;
    virtual QCoro::Task<> mediumImpact() = 0;
};

extern const state::Provider<std::shared_ptr<ProxyHaptics>> proxyHapticsProvider;

}  // namespace zarvo

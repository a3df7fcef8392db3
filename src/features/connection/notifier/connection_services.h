#pragma once

// What the connection asks of other areas: haptic taps, the crash recorder's session mark and
// automatic report (core/model/connection_crash_recorder.h, bound by the shell to the edition's
// recorder), and the signal on which the foreign-VPN sheet opens. The haptic taps go to the haptic
// service.

#include "core/model/connection_crash_recorder.h"
#include "core/model/foreign_vpn.h"
#include "core/state/providers.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace zarvo {

class ConnectionHaptics {
public:
    virtual ~ConnectionHaptics() = default;
    virtual void lightImpact() = 0;
    virtual void mediumImpact() = 0;
    virtual void heavyImpact() = 0;
};

// The latest block by another VPN that refused a connect; the foreign-VPN sheet opens on it.
class ZarvoForeignVpnSignal : public state::Notifier<std::optional<ZarvoForeignVpnBlock>> {
public:
    std::optional<ZarvoForeignVpnBlock> build(state::Ref&) override { return std::nullopt; }
    void raise(ZarvoForeignVpnBlock block) { setState(std::move(block)); }
    // The block was taken up (the sheet opened for it, or one was already open).
    void clear() { setState(std::nullopt); }
};

extern const state::Provider<std::shared_ptr<ConnectionHaptics>> connectionHapticsProvider;
extern const state::NotifierProvider<ZarvoForeignVpnSignal> zarvoForeignVpnSignalProvider;

}  // namespace zarvo

#pragma once

// What the connection asks of other areas: haptic taps, the crash recorder's session mark and
// automatic report, and the signal on which the foreign-VPN sheet opens. Their owners provide
// them; the haptic taps go to the haptic service, the session mark and the reports to the crash
// recorder.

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

class ConnectionCrashRecorder {
public:
    virtual ~ConnectionCrashRecorder() = default;
    // The connection's state in the session marker; the empty text clears it.
    virtual void mark(const QString& state) = 0;
    // Sends an automatic crash report with this note.
    virtual QCoro::Task<> send(QString version, QString note) = 0;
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
extern const state::Provider<std::shared_ptr<ConnectionCrashRecorder>> connectionCrashRecorderProvider;
extern const state::NotifierProvider<ZarvoForeignVpnSignal> zarvoForeignVpnSignalProvider;

}  // namespace zarvo

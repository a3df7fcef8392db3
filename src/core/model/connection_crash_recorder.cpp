/*
 * Supplies the default recorder, an object that does nothing rather than null, so callers can use
 * it without a check.
 */
#include "core/model/connection_crash_recorder.h"

namespace zarvo {

const state::Provider<std::shared_ptr<ConnectionCrashRecorder>> connectionCrashRecorderProvider(
    QStringLiteral("connectionCrashRecorderProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) -> std::shared_ptr<ConnectionCrashRecorder> { return std::make_shared<NoConnectionCrashRecorder>(); });

}  // namespace zarvo

#pragma once

// The crash recorder put to work: reports with the edition's endpoints and the user's consent, the
// start-up report, and the manual report of the settings tile.

#include "core/model/connection_crash_recorder.h"
#include "core/state/providers.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace zarvo {

// Who asked for a report: the app by itself (sent only while the user's analytics preference is
// on) or the user, whose explicit request is the consent for that one report.
enum class ReportRequest { automatic, manual };

// Sends a report with the crash recorder to the endpoints of the edition's subscription addresses.
QCoro::Task<bool> zarvoCrashSend(state::Container& container, QString app, QString note, ReportRequest request);

// The user's report from the settings: the app's version, the note "ручной отчёт из настроек".
QCoro::Task<bool> zarvoSendReport(state::Container& container);

// How long the start-up report waits before it asks again whether a connection left "connected"
// is up once more.
inline constexpr std::chrono::milliseconds kConnectedRecheck{6000};

// The start-up report, computed once per run when first watched: none when nothing was pending
// (or the connection left "connected" is up again), else whether the report was accepted.
extern const state::FutureProvider<std::optional<bool>> zarvoCrashReportProvider;

// The connection's crash recorder of the edition: the session mark goes to the recorder's file; a
// report is an automatic one (sent only while the user's analytics preference is on). The shell
// binds `connectionCrashRecorderProvider` to it.
std::shared_ptr<ConnectionCrashRecorder> zarvoConnectionCrashRecorder(state::Container& container);

}  // namespace zarvo

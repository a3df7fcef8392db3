#pragma once

#include "core/analytics/report_event.h"
#include "core/model/error_object.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace zarvo {

// Whether an error may become a report: an unexpected failure is judged by the error it wraps;
// errors of the HTTP client, socket, HTTP protocol and TLS errors, expected failures and expected
// measured failures may not; anything else may, no error at all included.
bool canSendEvent(const std::optional<ErrorObject>& error);
// Like canSendEvent, but an expected measured failure may be logged (as a breadcrumb).
bool canLogEvent(const std::optional<ErrorObject>& error);

// The before-send filter: drops events whose error may not be sent; blanks the user of the others
// (empty name and e-mail, address 0.0.0.0).
QCoro::Task<std::optional<ReportEvent>> analyticsBeforeSend(ReportEvent event, ReportHint hint);

}  // namespace zarvo

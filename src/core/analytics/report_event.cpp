/*
 * Gives the lower-case text of a report level.
 */
#include "core/analytics/report_event.h"

namespace zarvo {

QString reportLevelName(ReportLevel level) {
    switch (level) {
    case ReportLevel::debug: return QStringLiteral("debug");
    case ReportLevel::info: return QStringLiteral("info");
    case ReportLevel::warning: return QStringLiteral("warning");
    case ReportLevel::error: return QStringLiteral("error");
    case ReportLevel::fatal: return QStringLiteral("fatal");
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer, which
    // then counts as info.
    return QStringLiteral("info");
}

}  // namespace zarvo

#pragma once

#include <QDateTime>
#include <QString>

namespace zarvo {

// A date and time as en_US writes it, whatever the interface language: Jan 5, 2024 13:45. The
// value is written in its own time zone, with no conversion.
struct DateTimeFormatter {
    static QString format(const QDateTime& value);
};

}  // namespace zarvo

/*
 * Formats a date and time with a short US English month name whatever the interface language, an
 * unpadded day and a 24-hour time, without converting the value's time zone.
 */
#include "utils/date_time_formatter.h"

#include <QLocale>

namespace zarvo {

QString DateTimeFormatter::format(const QDateTime& value) {
    static const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);
    const QDate date = value.date();
    const QTime time = value.time();
    return QStringLiteral("%1 %2, %3 %4")
        .arg(usEnglish.monthName(date.month(), QLocale::ShortFormat))
        .arg(date.day())
        .arg(date.year())
        .arg(time.toString(QStringLiteral("HH:mm")));
}

}  // namespace zarvo

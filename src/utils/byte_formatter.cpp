#include "utils/byte_formatter.h"

#include <array>
#include <cmath>

namespace zarvo {

namespace {

// The "0.##" pattern: at least one integer digit, at most two decimals, trailing zeros and a bare
// decimal point dropped, a point as separator and no grouping.
QString twoDecimals(double value) {
    QString text = QString::number(value, 'f', 2);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

constexpr std::array<const char*, 9> units{"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB", "ZiB", "YiB"};

}  // namespace

QString ByteFormatter::size(qint64 bytes) {
    const double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    for (std::size_t i = units.size(); i-- > 0;) {
        if (value / std::pow(1024.0, double(i)) >= 1.0) {
            unit = i;
            break;
        }
    }
    return (twoDecimals(value / std::pow(1024.0, double(unit))) + QLatin1String(units[unit])).trimmed();
}

QString ByteFormatter::sizeGB(qint64 bytes) {
    return (twoDecimals(static_cast<double>(bytes) / double(1LL << 30)) + QStringLiteral("GiB")).trimmed();
}

QString ByteFormatter::sizeOf(qint64 used, qint64 total) { return sizeGB(used) + QStringLiteral(" / ") + sizeGB(total); }

}  // namespace zarvo

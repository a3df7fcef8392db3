/*
 * Turns one outbound record into label, value and link rows for display. `outboundInfoRows`
 * formats each field to text first and hands it to `addRow`, which decides from that text alone
 * whether the row shows. The formatting helpers and that filter therefore belong together: a
 * change in how a zero is written can make a row appear or vanish.
 */
#include "features/proxy/model/outbound_info_rows.h"

#include <QDateTime>
#include <QUrlQuery>

#include <cmath>

namespace zarvo {

namespace {

QString check(bool on) { return on ? QStringLiteral("✅") : QStringLiteral("❌"); }

void addRow(QList<OutboundInfoRow>& rows, const char* key, QString value, std::optional<QUrl> link = std::nullopt) {
    // The match is on the whole text, so a port or asn of 0 is dropped, while "0 ms" and "0 B"
    // carry a unit and stay.
    if (value.isEmpty() || value == QLatin1String("0") || value == QLatin1String("0.0, 0.0")) return;
    rows.append({QStringLiteral("dialogs.proxyInfo.") + QLatin1String(key), std::move(value), std::move(link)});
}

QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

QList<OutboundInfoRow> outboundInfoRows(const tcore::OutboundInfo& info) {
    QList<OutboundInfoRow> rows;
    addRow(rows, "fullTag", text(info.tag()));
    addRow(rows, "type", text(info.type()));
    // Whole milliseconds, the rest cut off: 5 s and 250,000,000 ns make 5250. A time that was
    // never set reads as 0 and still gives a row, with the epoch in local time.
    const qint64 testMs = info.urltesttime().seconds() * 1000 + info.urltesttime().nanos() / 1'000'000;
    addRow(rows, "testTime", QDateTime::fromMSecsSinceEpoch(testMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    addRow(rows, "testDelay", QString::number(info.urltestdelay()) + QStringLiteral(" ms"));

    const tcore::IpInfo& ip = info.ipinfo();
    addRow(rows, "ip", text(ip.ip()));
    addRow(rows, "countryCode", text(ip.country_code()));
    addRow(rows, "region", text(ip.region()));
    addRow(rows, "city", text(ip.city()));
    addRow(rows, "asn", QString::number(ip.asn()));
    addRow(rows, "organization", text(ip.org()));
    // Two zero coordinates come out as exactly the "0.0, 0.0" that `addRow` drops; with one of
    // them non-zero, such as "0.0, 12.5", the row and its map link stay.
    addRow(rows, "location", shortestReal(ip.latitude()) + QStringLiteral(", ") + shortestReal(ip.longitude()),
           mapAddress(ip.latitude(), ip.longitude()));
    addRow(rows, "postalCode", text(ip.postal_code()));

    addRow(rows, "upload", formatBytes(info.upload()));
    addRow(rows, "download", formatBytes(info.download()));
    addRow(rows, "isSelected", check(info.isselected()));
    addRow(rows, "isGroup", check(info.isgroup()));
    addRow(rows, "isSecure", check(info.issecure()));
    addRow(rows, "port", QString::number(info.port()));
    addRow(rows, "host", text(info.host()));
    return rows;
}

QString formatBytes(qint64 bytes) {
    if (bytes < 1) return QStringLiteral("0 B");
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    // Indexed together with `units`; the loop below stops at index 4, the last entry of both.
    static const int decimals[] = {0, 0, 1, 3, 3};
    double v = static_cast<double>(bytes);
    int i = 0;
    while (v >= 1024 && i < 4) {
        v /= 1024;
        ++i;
    }
    // Halves round away from zero.
    const double scale = std::pow(10.0, decimals[i]);
    // The unit is settled before rounding: 1536 bytes become 1.5 and show as "2 KB", 1,572,864
    // bytes are divided twice and show as "1.5 MB".
    const double rounded = std::round(v * scale) / scale;
    return QString::number(rounded, 'f', decimals[i]) + QLatin1Char(' ') + QLatin1String(units[i]);
}

QString shortestReal(double value) {
    QString s = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // A whole number such as 35 prints without a point and gets ".0"; infinity and NaN keep their
    // plain text.
    if (std::isfinite(value) && !s.contains(QLatin1Char('.'))) s += QStringLiteral(".0");
    return s;
}

QUrl mapAddress(double latitude, double longitude) {
    QUrl url(QStringLiteral("https://www.openstreetmap.org/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("mlat"), shortestReal(latitude));
    query.addQueryItem(QStringLiteral("mlon"), shortestReal(longitude));
    url.setQuery(query);
    return url;
}

}  // namespace zarvo

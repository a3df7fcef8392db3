/*
 * Checks how an outbound's details turn into labelled rows: which rows appear, in which order and
 * with what text, and how byte counts are written. The row tests start from fullOutbound, where
 * each row has something to show; the hiding test changes a fresh copy for each case and looks at
 * one row of the result. A row that was left out reads as "<hidden>", so hidden and visible
 * outcomes fit in the same table. Byte formatting is also tested directly on formatBytes, without
 * rows.
 */
#include "features/proxy/model/outbound_info_rows.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// Keeps what follows the last dot of each key, so "dialogs.proxyInfo.port" becomes "port".
QStringList labelsOf(const QList<OutboundInfoRow>& rows) {
    QStringList keys;
    for (const auto& row : rows) keys.append(row.labelKey.section(QLatin1Char('.'), -1));
    return keys;
}

// Takes the short key without its prefix. The marker for a missing row differs from an empty
// string, so a row shown with no text would not pass as hidden.
QString valueOf(const QList<OutboundInfoRow>& rows, const QString& key) {
    for (const auto& row : rows)
        if (row.labelKey == QStringLiteral("dialogs.proxyInfo.") + key) return row.value;
    return QStringLiteral("<hidden>");
}

// Each field a row depends on is filled here. A new row needs its field set here too, or the full
// list below will miss it.
tcore::OutboundInfo fullOutbound() {
    tcore::OutboundInfo info;
    info.set_tag("de-1 § vless");
    info.set_type("vless");
    info.mutable_urltesttime()->set_seconds(1'700'000'000);
    info.set_urltestdelay(143);
    auto* ip = info.mutable_ipinfo();
    ip->set_ip("203.0.113.7");
    ip->set_country_code("DE");
    ip->set_region("Hesse");
    ip->set_city("Frankfurt");
    ip->set_asn(64500);
    ip->set_org("Example Hosting");
    ip->set_latitude(50.1109);
    ip->set_longitude(8.6821);
    ip->set_postal_code("60311");
    // 1536 bytes are 1.5 KB, but KB has no decimals, so the row shows "2 KB".
    info.set_upload(1536);
    // Multiplied before dividing, which gives exactly 1572864 bytes, or 1.5 MB.
    info.set_download(3 * 1024 * 1024 / 2);
    info.set_isselected(true);
    info.set_isgroup(false);
    info.set_issecure(true);
    info.set_port(443);
    info.set_host("de1.example.net");
    return info;
}

}  // namespace

TEST(OutboundInfoRows, FullOutboundShowsEveryRowInOrderWithItsValue) {
    const auto rows = outboundInfoRows(fullOutbound());
    EXPECT_EQ(labelsOf(rows),
              (QStringList{"fullTag", "type", "testTime", "testDelay", "ip", "countryCode", "region", "city", "asn",
                           "organization", "location", "postalCode", "upload", "download", "isSelected", "isGroup",
                           "isSecure", "port", "host"}));
    // The expected text is built with the same local-time conversion, so the test does not depend
    // on the machine's time zone.
    EXPECT_EQ(valueOf(rows, "testTime"),
              QDateTime::fromSecsSinceEpoch(1'700'000'000).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    EXPECT_EQ(valueOf(rows, "testDelay"), "143 ms");
    EXPECT_EQ(valueOf(rows, "asn"), "64500");
    EXPECT_EQ(valueOf(rows, "location"), "50.1109, 8.6821");
    EXPECT_EQ(valueOf(rows, "upload"), "2 KB");
    EXPECT_EQ(valueOf(rows, "download"), "1.5 MB");
    EXPECT_EQ(valueOf(rows, "isSelected"), "✅");
    EXPECT_EQ(valueOf(rows, "isGroup"), "❌");
    EXPECT_EQ(valueOf(rows, "port"), "443");
    // Only the location opens something: the map at the raw coordinates.
    for (const auto& row : rows) EXPECT_EQ(row.link.has_value(), row.labelKey.endsWith("location")) << row.labelKey.toStdString();
    // Position 10 is the location in the list above, counted from 0; a row added before it shifts
    // this index.
    const QUrl map = rows[10].link.value();
    EXPECT_TRUE(map.toString().contains("50.1109")) << map.toString().toStdString();
    EXPECT_TRUE(map.toString().contains("8.6821")) << map.toString().toStdString();
}

TEST(OutboundInfoRows, HidesRowsThatCarryNothing) {
    struct Case {
        const char* name;
        std::function<void(tcore::OutboundInfo&)> change;
        QString key;
        QString expected;  // "<hidden>" when the row is left out
    };
    // Clearing ipinfo makes its fields read as protobuf defaults, empty strings and zeros, which
    // is how asn 0 and location 0.0, 0.0 come about. Zero does not hide a row in general: port 0
    // goes, while delay 0 and 0 B stay. A location goes when both coordinates are zero, but with
    // one of them set it stays.
    const std::vector<Case> cases{
        {"no exit address: no ip", [](auto& i) { i.clear_ipinfo(); }, "ip", "<hidden>"},
        {"no exit address: no city", [](auto& i) { i.clear_ipinfo(); }, "city", "<hidden>"},
        {"no exit address: asn 0", [](auto& i) { i.clear_ipinfo(); }, "asn", "<hidden>"},
        {"no exit address: location 0.0, 0.0", [](auto& i) { i.clear_ipinfo(); }, "location", "<hidden>"},
        {"no exit address: no postal code", [](auto& i) { i.clear_ipinfo(); }, "postalCode", "<hidden>"},
        {"port 0", [](auto& i) { i.set_port(0); }, "port", "<hidden>"},
        {"empty host", [](auto& i) { i.set_host(""); }, "host", "<hidden>"},
        {"delay 0 stays", [](auto& i) { i.set_urltestdelay(0); }, "testDelay", "0 ms"},
        {"zero traffic", [](auto& i) { i.set_upload(0); }, "upload", "0 B"},
        {"group", [](auto& i) { i.set_isgroup(true); }, "isGroup", "✅"},
        {"only latitude zero", [](auto& i) { i.mutable_ipinfo()->set_latitude(0); }, "location", "0.0, 8.6821"},
        {"whole coordinates keep a point", [](auto& i) { i.mutable_ipinfo()->set_longitude(-122); }, "location",
         "50.1109, -122.0"},
        {"tag \"0\" is hidden", [](auto& i) { i.set_tag("0"); }, "fullTag", "<hidden>"},
    };
    for (const auto& c : cases) {
        // A new copy for each case, so one change cannot leak into the next.
        auto info = fullOutbound();
        c.change(info);
        EXPECT_EQ(valueOf(outboundInfoRows(info), c.key), c.expected) << c.name;
    }
}

TEST(OutboundInfoRows, FormatsBytesInBinaryUnitsWithTheUnitsDecimals) {
    const qint64 KB = 1024, MB = KB * KB, GB = MB * KB, TB = GB * KB;
    // The unit is chosen before rounding: MB - 1 is still below one MB, so it is divided by 1024
    // and rounds up to "1024 KB". B and KB show no decimals, MB one, GB and TB three. Negative
    // counts read as "0 B".
    const std::vector<std::pair<qint64, QString>> cases{
        {-5, "0 B"},
        {0, "0 B"},
        {1, "1 B"},
        {512, "512 B"},
        {1023, "1023 B"},
        {KB, "1 KB"},
        {1536, "2 KB"},
        {2560, "3 KB"},        // a half rounds away from zero
        {MB - 1, "1024 KB"},   // rounded, still in KB
        {MB + MB / 2, "1.5 MB"},
        {GB, "1.000 GB"},
        {GB + GB / 4, "1.250 GB"},
        {3 * TB / 2, "1.500 TB"},
        {TB * KB, "1024.000 TB"},  // the division stops at TB
    };
    for (const auto& [n, expected] : cases) EXPECT_EQ(formatBytes(n), expected) << n;
}

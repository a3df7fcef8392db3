// The LAN sharing link and its QR text: the user part only with a password, the password escaped
// so that the link still reads back, and IPv6 addresses in brackets.

#include "features/settings/model/lan_sharing_link.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(LanSharingLinkTest, UserPartOnlyWithAPasswordEscapedAndIpv6Bracketed) {
    const struct {
        const char* address;
        int port;
        const char* password;
        const char* link;
    } table[] = {
        {"192.168.1.20", 12334, "", "socks://192.168.1.20:12334"},
        {"192.168.1.20", 12334, "secret", "socks://tavrik:secret@192.168.1.20:12334"},
        {"10.0.0.5", 2334, "p@ss:w/rd#1%", "socks://tavrik:p%40ss%3Aw%2Frd%231%25@10.0.0.5:2334"},
        {"fe80::1c2a:3ff", 2334, "", "socks://[fe80::1c2a:3ff]:2334"},
        {"fe80::1", 2334, "x y", "socks://tavrik:x%20y@[fe80::1]:2334"},
        {"[fe80::1]", 2334, "", "socks://[fe80::1]:2334"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.link);
        const QString link = lanSharingLink(QString::fromLatin1(row.address), row.port, QString::fromUtf8(row.password));
        EXPECT_EQ(link, QString::fromLatin1(row.link));
        // A reader of the link gets the password and the host back as they were.
        const QUrl url(link, QUrl::StrictMode);
        ASSERT_TRUE(url.isValid());
        EXPECT_EQ(url.password(QUrl::FullyDecoded), QString::fromUtf8(row.password));
        EXPECT_EQ(url.port(), row.port);
        EXPECT_EQ(url.host(), QString::fromLatin1(row.address).remove(QLatin1Char('[')).remove(QLatin1Char(']')));
    }
}

TEST(LanSharingLinkTest, TheQrTextNamesTheProfileLanOnly) {
    EXPECT_EQ(lanSharingQrText(QStringLiteral("socks://10.0.0.5:2334")),
              QStringLiteral("#profile-title: LAN only\nsocks://10.0.0.5:2334#LAN only"));
}

}  // namespace
}  // namespace zarvo

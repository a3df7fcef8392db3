#pragma once

// Checks shared by the tests of the shipped language data (resources/i18n/<name>.json).

#include "console_capture.h"
#include "core/localization/plural_rules.h"
#include "core/localization/text_catalog.h"
#include "core/localization/text_schema.h"
#include "core/localization/text_test_support.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QUrl>

#include <gtest/gtest.h>

namespace zarvo::test {

// The shipped data of `locale`, read from the embedded folder.
inline std::shared_ptr<const Translations> loadShipped(AppLocale locale) {
    return loadTree(locale, embeddedTextDataDir());
}

// The language's file gives every key of the English tree in a form that fits it, and loading it
// logs nothing.
inline void expectCompleteAndClean(AppLocale locale) {
    SCOPED_TRACE(textDataName(locale).toStdString());
    QFile file(QDir(embeddedTextDataDir()).filePath(textDataName(locale) + QStringLiteral(".json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto read = TextCatalog::read(file.readAll(), languageCode(locale), TextSchema::tree());
    ASSERT_TRUE(read.has_value()) << read.error().toStdString();
    EXPECT_EQ(read->problems, QStringList());
    EXPECT_EQ(read->catalog->givenCount(), TextSchema::tree().size());

    LogCapture logs;
    EXPECT_TRUE(loadShipped(locale));
    EXPECT_EQ(logs.lines(), QStringList());
}

// The texts that hold addresses: an https web address, a public IPv4 address then
// `<or>10.0.0.0/24`, a domain then `<or>` and a name within it, the https help page.
inline void expectAddressExamples(const Translations& t, const QString& orWord) {
    const auto& rule = t.pages().settings().routing().routeRule().rule();
    EXPECT_EQ(QUrl(rule.validUrlEx()).scheme(), QStringLiteral("https")) << rule.validUrlEx().toStdString();

    const QStringList cidr = rule.validIpCidrEx().split(orWord);
    ASSERT_EQ(cidr.size(), 2) << rule.validIpCidrEx().toStdString();
    const QHostAddress ip(cidr[0]);
    EXPECT_EQ(ip.protocol(), QHostAddress::IPv4Protocol);
    const bool privateUse = ip.isInSubnet(QHostAddress::parseSubnet(QStringLiteral("10.0.0.0/8"))) ||
                            ip.isInSubnet(QHostAddress::parseSubnet(QStringLiteral("172.16.0.0/12"))) ||
                            ip.isInSubnet(QHostAddress::parseSubnet(QStringLiteral("192.168.0.0/16")));
    EXPECT_TRUE(ip.isGlobal() && !privateUse) << cidr[0].toStdString();
    EXPECT_EQ(cidr[1], QStringLiteral("10.0.0.0/24"));

    const QStringList domains = rule.validDomainEx().split(orWord);
    ASSERT_EQ(domains.size(), 2) << rule.validDomainEx().toStdString();
    EXPECT_TRUE(domains[1].endsWith(QLatin1Char('.') + domains[0])) << rule.validDomainEx().toStdString();

    EXPECT_EQ(QUrl(t.dialogs().noActiveProfile().helpBtn().url()).scheme(), QStringLiteral("https"));
}

// `intro.info`: the credit line naming Tavrik with the heart (U+2764 U+FE0F), then the source
// link, a piece, the licence link and a closing piece. Gives its spans.
inline QList<RichSpan> expectCreditLine(const Translations& t) {
    const QList<RichSpan> spans = t.intro().info(linkTo("source"), linkTo("license")).spans();
    EXPECT_EQ(spans.size(), 5);
    if (spans.size() != 5) return spans;
    EXPECT_TRUE(spans[0].text.contains(QStringLiteral("Tavrik"))) << spans[0].text.toStdString();
    EXPECT_TRUE(spans[0].text.contains(QString::fromUtf16(u"\u2764\uFE0F"))) << spans[0].text.toStdString();
    EXPECT_EQ(spans[1].link, QStringLiteral("source"));
    EXPECT_EQ(spans[3].link, QStringLiteral("license"));
    EXPECT_FALSE(spans[2].isLink() || spans[4].isLink());
    return spans;
}

struct PluralRow {
    qint64 n;
    PluralForm form;  // what the engine's rule picks for n
    const char16_t* hour;
    const char16_t* day;
};

// `common.interval.hour` and `.day` through the typed tree and the dotted keys, and the form the
// rule table picks. A language without a rule of its own writes one notice naming its code per call.
inline void expectPlurals(const Translations& t, std::initializer_list<PluralRow> rows) {
    const QString code = languageCode(t.locale());
    const bool ownRule = hasPluralRule(code);
    const auto hour = t[u"common.interval.hour"];
    const auto day = t[u"common.interval.day"];
    ASSERT_TRUE(hour && std::holds_alternative<TextFunction>(*hour));
    ASSERT_TRUE(day && std::holds_alternative<TextFunction>(*day));
    constexpr PluralFormsGiven kAll = {true, true, true, true, true, true};
    for (const PluralRow& row : rows) {
        SCOPED_TRACE(row.n);
        ConsoleCapture console;
        EXPECT_EQ(selectPluralForm(code, row.n, kAll), row.form);
        EXPECT_EQ(t.common().interval().hour(row.n), QString::fromUtf16(row.hour));
        EXPECT_EQ(t.common().interval().day(row.n), QString::fromUtf16(row.day));
        const QHash<QString, TextArg> args = {{QStringLiteral("n"), TextArg(row.n)}};
        EXPECT_EQ(std::get<TextFunction>(*hour).call(args), QString::fromUtf16(row.hour));
        EXPECT_EQ(std::get<TextFunction>(*day).call(args), QString::fromUtf16(row.day));
        EXPECT_EQ(console.messages().size(), ownRule ? 0 : 5);
        for (const QString& line : console.messages())
            EXPECT_TRUE(line.contains(QLatin1Char('[') + code + QLatin1Char(']'))) << line.toStdString();
    }
}

}  // namespace zarvo::test

// Hosts whose labels mix writing systems, as look-alikes of other names do.

#include "utils/host_scripts.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(HostScriptsTest, ALabelMixingScriptsIsFoundInEitherForm) {
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("example.com"), false},
        {QStringLiteral("sub-1.example.com"), false},
        {QStringLiteral("xn--pple-43d.com"), true},               // Cyrillic "а" before Latin "pple"
        {QStringLiteral("\u0430pple.com"), true},                 // the same, decoded
        {QStringLiteral("xn--80akhbyknj4f.xn--p1ai"), false},     // all Cyrillic, in a Cyrillic zone
        {QStringLiteral("\u043F\u0440\u0438\u043C\u0435\u0440.com"), false},  // one Cyrillic label beside a Latin one
        {QStringLiteral("xn--bcher-kva.example"), false},         // Latin with a diacritic
        {QStringLiteral("\u65E5\u672C\u3054.jp"), false},         // Han with Hiragana
        {QStringLiteral("abc\u65E5\u672C.com"), false},           // Latin with Han
        {QStringLiteral("g\u03BF\u03BFgle.com"), true},           // Greek omicrons in a Latin label
        {QString(), false},
    };
    for (const auto& [host, mixed] : cases) EXPECT_EQ(hostMixesScripts(host), mixed) << host.toStdString();
}

}  // namespace
}  // namespace zarvo

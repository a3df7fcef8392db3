/*
 * Finds a display name in configuration text by reading it line by line from the top. Each trimmed
 * line is reduced to a lower-case scheme and looked up in a fixed table; the first hit decides the
 * name, and lines with no scheme or one outside the table are passed over. No state is kept
 * between calls.
 */
#include "features/profile/data/profile_protocol.h"

#include <QStringView>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <optional>

namespace zarvo {

namespace {

struct KnownScheme {
    QLatin1String scheme;
    QLatin1String name;
};

// The lookup compares these with a lower-cased scheme, so a new entry must be in lower case or it
// never matches.
constexpr KnownScheme knownSchemes[] = {
    {QLatin1String("ss"), QLatin1String("Shadowsocks")},  {QLatin1String("ssconf"), QLatin1String("Shadowsocks")},
    {QLatin1String("vmess"), QLatin1String("VMess")},     {QLatin1String("vless"), QLatin1String("VLESS")},
    {QLatin1String("trojan"), QLatin1String("Trojan")},   {QLatin1String("tuic"), QLatin1String("TUIC")},
    {QLatin1String("hy2"), QLatin1String("Hysteria2")},   {QLatin1String("hysteria2"), QLatin1String("Hysteria2")},
    {QLatin1String("hy"), QLatin1String("Hysteria")},     {QLatin1String("hysteria"), QLatin1String("Hysteria")},
    {QLatin1String("ssh"), QLatin1String("SSH")},         {QLatin1String("wg"), QLatin1String("WireGuard")},
    {QLatin1String("awg"), QLatin1String("AWG")},         {QLatin1String("shadowtls"), QLatin1String("ShadowTLS")},
    {QLatin1String("mieru"), QLatin1String("Mieru")},     {QLatin1String("warp"), QLatin1String("Warp")},
};

// The scheme of a line that reads as a URI: letters, digits, "+", "-" and "." after a first
// letter, up to the first ":"; lower-cased. None for a line without one.
std::optional<QString> schemeOf(QStringView line) {
    const qsizetype colon = line.indexOf(u':');
    // A missing colon (-1) and a leading one (0, an empty scheme) both end here.
    if (colon <= 0) return std::nullopt;
    for (qsizetype i = 0; i < colon; ++i) {
        const char16_t c = line[i].unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        const bool other = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
        if (!letter && !(i > 0 && other)) return std::nullopt;
    }
    return line.left(colon).toString().toLower();
}

}  // namespace

QString ProfileProtocol::protocol(const QString& content) {
    // Tested on the whole text first, so it wins even when a known link stands on an earlier line.
    if (content.contains(QLatin1String("[Interface]"))) return QStringLiteral("WireGuard");
    for (const QStringView rawLine : QStringView(content).split(u'\n')) {
        const QStringView line = rawLine.trimmed();
        const auto scheme = schemeOf(line);
        if (!scheme) continue;
        const auto* known = std::find_if(std::begin(knownSchemes), std::end(knownSchemes),
                                         [&](const KnownScheme& k) { return k.scheme == *scheme; });
        if (known == std::end(knownSchemes)) continue;
        if (known->scheme == QLatin1String("vmess")) return known->name;
        QString fragment;
        if (const qsizetype hash = line.indexOf(u'#'); hash >= 0) {
            QStringView raw = line.mid(hash + 1);
            // Cut before percent-decoding, so only a literal arrow ends the name: "#A%20B -> C"
            // gives "A B".
            if (const qsizetype arrow = raw.indexOf(u" -> "); arrow >= 0) raw = raw.left(arrow);
            fragment = QUrl::fromPercentEncoding(raw.toUtf8());
        }
        return fragment.isEmpty() ? QString(known->name) : fragment;
    }
    return QStringLiteral("Unknown");
}

}  // namespace zarvo

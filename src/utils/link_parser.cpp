/*
 * Reads a profile link, a name and a subscription URL, out of pasted text, and builds such links
 * for sharing. parse() first takes the text as a plain URL and then as a deep link, whose scheme
 * decides where the subscription is looked for. Names taken from links go through
 * cleanProfileName, which drops characters that reorder text and limits the length.
 */
#include "utils/link_parser.h"

#include "utils/validators.h"

#include <QMap>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <array>

namespace zarvo {

namespace {

// A query component decoded by the usual URL-query rules: "+" is a space, percent escapes are
// bytes of UTF-8. Escapes that are not valid stay as written.
QString decodeQueryComponent(QString component) {
    // Must come before the percent decoding, or an escaped plus would turn into a space as well:
    // "a+b%2Bc" gives "a b+c".
    component.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QString::fromUtf8(QByteArray::fromPercentEncoding(component.toUtf8()));
}

// The parameters of an encoded query; the last of repeated names wins.
QMap<QString, QString> queryParameters(const QUrl& url) {
    QMap<QString, QString> parameters;
    if (!url.hasQuery()) return parameters;
    // Split while still encoded, so that an escaped "&" or "=" inside a value does not divide it.
    // Only the first "=" separates: "a=b=c" is the name "a" with the value "b=c".
    for (const QString& item : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const auto eq = item.indexOf(QLatin1Char('='));
        const QString name = decodeQueryComponent(eq < 0 ? item : item.left(eq));
        parameters.insert(name, eq < 0 ? QString() : decodeQueryComponent(item.mid(eq + 1)));
    }
    return parameters;
}

bool hasAuthority(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*://"));
    return pattern.match(text).hasMatch();
}

std::optional<ProfileLink> fromUrlParameter(const QMap<QString, QString>& parameters) {
    const auto url = parameters.constFind(QStringLiteral("url"));
    if (url == parameters.constEnd()) return std::nullopt;
    return ProfileLink{cleanProfileName(parameters.value(QStringLiteral("name"))), *url};
}

// Marks, embeddings, overrides and isolates of bidirectional text.
bool reordersText(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

// Works on whole code points, while the limit counts UTF-16 units. Collecting stops once the limit
// is passed, which is enough to know that the name must be cut.
QString cleanProfileName(const QString& name) {
    QString out;
    out.reserve(std::min(name.size(), kMaxProfileNameLength + 1));
    bool spaced = false;
    for (const char32_t c : name.toUcs4()) {
        if (out.size() > kMaxProfileNameLength) break;
        // Leading spaces are skipped here, so they do not use up the limit.
        if (reordersText(c) || (out.isEmpty() && QChar::isSpace(c))) continue;
        const auto category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Separator_Line || category == QChar::Separator_Paragraph) {
            // A run of control characters and line breaks becomes one space: "A\r\nB" gives "A B".
            if (!spaced && !out.isEmpty()) out += QLatin1Char(' ');
            spaced = true;
            continue;
        }
        spaced = false;
        if (QChar::requiresSurrogates(c)) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
        } else {
            out += QChar(char16_t(c));
        }
    }
    out = out.trimmed();
    if (out.size() > kMaxProfileNameLength) {
        qsizetype end = kMaxProfileNameLength;
        // Never half of a character written as two.
        if (out[end - 1].isHighSurrogate()) --end;
        out.truncate(end);
        // The cut can fall just after a space, so the end is trimmed again.
        out = out.trimmed();
    }
    return out;
}

std::optional<ProfileLink> LinkParser::parse(const QString& text) {
    // A text that reads as a plain URL is never tried as a deep link.
    if (auto link = simple(text)) return link;
    return deep(text);
}

std::optional<ProfileLink> LinkParser::simple(const QString& text) {
    if (!isUrl(text)) return std::nullopt;
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    if (!url.isValid()) return std::nullopt;
    // The name is read from the query, but the URL is kept whole, with its "name" parameter.
    return ProfileLink{cleanProfileName(queryParameters(url).value(QStringLiteral("name"))), url.toString(QUrl::FullyEncoded)};
}

std::optional<ProfileLink> LinkParser::deep(const QString& text) {
    const QString trimmed = text.trimmed();
    if (!hasAuthority(trimmed)) return std::nullopt;
    const QUrl url(trimmed, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    const QString scheme = url.scheme();
    const auto parameters = queryParameters(url);

    // QUrl lower-cases the scheme, so the comparison holds however the link was typed.
    if (scheme == QLatin1String("tavrik")) {
        if (auto link = fromUrlParameter(parameters)) return link;
        const QString path = url.path(QUrl::FullyEncoded);
        // A link with nothing after the host carries no subscription URL.
        if (path.isEmpty()) return std::nullopt;
        // The subscription follows the host as the path, without its leading slash, and the query
        // belongs to it: path "/abc" with query "k=1" gives "abc?k=1".
        QString subscription = path.mid(1);
        if (url.hasQuery()) subscription += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
        return ProfileLink{url.hasFragment() ? cleanProfileName(url.fragment(QUrl::FullyEncoded)) : QString(), subscription};
    }

    static constexpr std::array<QLatin1StringView, 6> clientSchemes{
        QLatin1StringView("v2ray"), QLatin1StringView("v2rayn"),    QLatin1StringView("v2rayng"),
        QLatin1StringView("clash"), QLatin1StringView("clashmeta"), QLatin1StringView("sing-box")};
    // For these schemes only a "url" parameter counts; the path is not looked at.
    for (const auto client : clientSchemes)
        if (scheme == client) return fromUrlParameter(parameters);
    return std::nullopt;
}

// Rebuilds the URL with the name as its fragment, in place of any it had. Text without a scheme,
// or that is no valid URL, gives an empty string.
QString LinkParser::generateSubShareLink(const QString& url, const QString& name) {
    const QUrl source(url.trimmed(), QUrl::TolerantMode);
    if (!source.isValid() || source.scheme().isEmpty()) return QString();
    QUrl link;
    link.setScheme(source.scheme());
    link.setHost(source.host(QUrl::FullyEncoded), QUrl::TolerantMode);
    link.setPort(source.port());
    link.setPath(source.path(QUrl::FullyEncoded), QUrl::TolerantMode);
    link.setQuery(source.hasQuery() ? source.query(QUrl::FullyEncoded) : QStringLiteral(""), QUrl::TolerantMode);
    // Decoded mode takes a "%" in the name as the character itself, so "100%" is written as
    // "100%25".
    link.setFragment(name, QUrl::DecodedMode);
    return link.toString(QUrl::FullyEncoded);
}

}  // namespace zarvo

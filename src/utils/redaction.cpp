#include "utils/redaction.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace zarvo::redaction {

namespace {

const QString kMask = QStringLiteral("***");

// Schemes whose addresses are read part by part; any other is a share link, masked whole.
constexpr std::array<QLatin1StringView, 19> kStructuredSchemes{
    QLatin1StringView("http"),   QLatin1StringView("https"),     QLatin1StringView("ws"),
    QLatin1StringView("wss"),    QLatin1StringView("ftp"),       QLatin1StringView("file"),
    QLatin1StringView("tcp"),    QLatin1StringView("udp"),       QLatin1StringView("tls"),
    QLatin1StringView("quic"),   QLatin1StringView("h3"),        QLatin1StringView("dhcp"),
    QLatin1StringView("tavrik"), QLatin1StringView("v2ray"),     QLatin1StringView("v2rayn"),
    QLatin1StringView("v2rayng"), QLatin1StringView("clash"),    QLatin1StringView("clashmeta"),
    QLatin1StringView("sing-box")};

// Secret names by their end, once lower-cased without "-", "_" and ".".
constexpr std::array<QLatin1StringView, 14> kSecretEndings{
    QLatin1StringView("password"),   QLatin1StringView("passwd"),       QLatin1StringView("passphrase"),
    QLatin1StringView("secret"),     QLatin1StringView("token"),        QLatin1StringView("licensekey"),
    QLatin1StringView("licencekey"), QLatin1StringView("pairingid"),    QLatin1StringView("privatekey"),
    QLatin1StringView("presharedkey"), QLatin1StringView("uuid"),       QLatin1StringView("apikey"),
    QLatin1StringView("authorization"), QLatin1StringView("shortid")};

// Short names that are secrets as a JSON field or a parameter, too common for prose.
constexpr std::array<QLatin1StringView, 10> kShortSecretNames{
    QLatin1StringView("id"),   QLatin1StringView("pass"), QLatin1StringView("key"),  QLatin1StringView("sub"),
    QLatin1StringView("t"),    QLatin1StringView("auth"), QLatin1StringView("authstr"),
    QLatin1StringView("psk"),  QLatin1StringView("license"), QLatin1StringView("licence")};

QString compact(QStringView name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        if (c != u'-' && c != u'_' && c != u'.') out += c.toLower();
    return out;
}

bool hasSecretEnding(const QString& compactName) {
    for (const auto ending : kSecretEndings)
        if (compactName.endsWith(ending)) return true;
    return false;
}

bool isShortSecretName(const QString& compactName) {
    for (const auto name : kShortSecretNames)
        if (compactName == name) return true;
    return false;
}

bool isStructured(const QString& scheme) {
    const QString lower = scheme.toLower();
    for (const auto s : kStructuredSchemes)
        if (lower == s) return true;
    return false;
}

// The user's home folder as "~", and other users' names under "/home" or "/Users" as "***".
QString withoutHome(QString text) {
    // The pattern of the home folder, made again only when the folder changes.
    thread_local QString home;
    thread_local QRegularExpression own;
    if (const QString now = QDir::homePath(); now != home) {
        home = now;
        own = QRegularExpression(QRegularExpression::escape(home) + QStringLiteral("(?=/|$|[^A-Za-z0-9._-])"));
    }
    if (home.size() > 1) text.replace(own, QStringLiteral("~"));
    static const QRegularExpression others(QStringLiteral("(/(?:home|Users)/)[^/\\s\"'<>\\\\]+"));
    return text.replace(others, QStringLiteral("\\1***"));
}

// A path segment that is one of the plain words of service and subscription paths ("api", "v2",
// "sub", "generate_204", ...). Every other segment may be a token or a name of the user's, however
// much it reads like a word ("johnsmith"), and is masked.
bool isPlainSegment(QStringView segment) {
    static const QRegularExpression word(QStringLiteral(
        "^(?:api|v[0-9]{1,2}|client|clients|sub|subs|subscribe|subscription|subscriptions|link|links|config|configs|"
        "profile|profiles|import|download|raw|clash|clashmeta|singbox|sing-box|v2ray|v2rayn|v2rayng|xray|"
        "generate_204|dns-query|mirrors|crash|pair|free|list|latest|releases|update|updates)"
        "(?:\\.(?:json|yaml|yml|txt))?$"));
    return word.match(segment).hasMatch();
}

// A host label that reads as a token (six characters or more, with letters and digits), left of
// the site's own name (its last two labels); addresses and international names are kept.
QString maskedHost(const QString& host) {
    static const QRegularExpression numeric(QStringLiteral("^[0-9.]+$"));
    static const QRegularExpression token(QStringLiteral("^(?=.*[0-9])(?=.*[A-Za-z])[A-Za-z0-9_-]{6,}$"));
    if (host.startsWith(u'[') || numeric.match(host).hasMatch()) return host;
    QStringList labels = host.split(u'.');
    for (qsizetype i = 0; i + 2 < labels.size(); ++i)
        if (!labels[i].startsWith(QLatin1String("xn--")) && token.match(labels[i]).hasMatch()) labels[i] = kMask;
    return labels.join(u'.');
}

QString maskedPath(const QString& path, bool file) {
    if (file) return withoutHome(path);
    // An address nested in the path (an import link) may carry user information of its own.
    static const QRegularExpression nestedUserInfo(QStringLiteral("//[^/@?#]*@"));
    QString unnested = path;
    unnested.replace(nestedUserInfo, QStringLiteral("//***@"));
    QStringList segments = unnested.split(u'/');
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (segments[i] == QLatin1String("zarvo") && i + 1 < segments.size()) {
            segments.resize(i + 1);
            segments << kMask;
            break;
        }
        // The host of a nested address ("import/https://host/...") is read as a host.
        const bool nestedHost = i >= 2 && segments[i - 1].isEmpty() && segments[i - 2].endsWith(u':');
        if (nestedHost) {
            const bool masked = segments[i].startsWith(QStringLiteral("***@"));
            segments[i] = (masked ? QStringLiteral("***@") : QString()) + maskedHost(segments[i].mid(masked ? 4 : 0));
            continue;
        }
        if (!segments[i].isEmpty() && segments[i] != kMask && !segments[i].endsWith(u':') && !isPlainSegment(segments[i]))
            segments[i] = kMask;
    }
    return segments.join(u'/');
}

QString maskedQuery(const QString& query) {
    QStringList items;
    for (const QString& item : query.split(u'&', Qt::SkipEmptyParts)) {
        const auto eq = item.indexOf(u'=');
        items << (eq < 0 ? kMask : item.left(eq) + QStringLiteral("=***"));
    }
    return items.join(u'&');
}

// An address found in a text, as `address` shows it; one that cannot be read keeps only its
// scheme.
QString addressInText(const QString& scheme, const QString& found) {
    if (!isStructured(scheme)) return scheme + QStringLiteral("://***");
    const QUrl url(found, QUrl::TolerantMode);
    if (!url.isValid()) return scheme + QStringLiteral("://***");
    return address(url);
}

// Each match of `pattern` in `in` replaced by what `replace` makes of it.
template <class Replace>
QString eachReplaced(const QString& in, const QRegularExpression& pattern, Replace replace) {
    QString out;
    qsizetype from = 0;
    auto it = pattern.globalMatch(in);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(in).mid(from, m.capturedStart(0) - from);
        out += replace(m);
        from = m.capturedEnd(0);
    }
    out += QStringView(in).mid(from);
    return out;
}

// An address found in a text as `show` shows it; punctuation that ends a sentence or closes a
// bracket around the address stays outside it.
template <class Show>
QString shownAddress(QString found, Show show) {
    qsizetype end = found.size();
    while (end > 0 && QStringView(u").,;:!?'}").contains(found[end - 1])) --end;
    const QString tail = found.mid(end);
    found.truncate(end);
    return show(found) + tail;
}

QString addressesMasked(const QString& in) {
    static const QRegularExpression pattern(
        QStringLiteral("(?<![A-Za-z0-9+.\\-])([A-Za-z][A-Za-z0-9+.\\-]*)://(?:\\[[0-9A-Za-z:.%]*\\]|[^\\s\"'<>\\\\`\\[\\]])*"));
    return eachReplaced(in, pattern, [](const QRegularExpressionMatch& m) {
        return shownAddress(m.captured(0), [scheme = m.captured(1)](const QString& found) { return addressInText(scheme, found); });
    });
}

// Addresses written with JSON-escaped slashes ("https:\/\/host\/path"), read as addresses and
// written back escaped.
QString escapedAddressesMasked(const QString& in) {
    static const QRegularExpression pattern(
        QStringLiteral("(?<![A-Za-z0-9+.\\-])([A-Za-z][A-Za-z0-9+.\\-]*):\\\\/\\\\/(?:\\\\/|[^\\s\"'<>\\\\`\\[\\]])*"));
    return eachReplaced(in, pattern, [](const QRegularExpressionMatch& m) {
        QString found = m.captured(0);
        found.replace(QStringLiteral("\\/"), QStringLiteral("/"));
        return addressesMasked(found).replace(u'/', QStringLiteral("\\/"));
    });
}

// Addresses written without a scheme ("sub.example/api/sub/AbCd"): a name with a dot and a
// top-level domain, followed by a path. Read as web addresses and written back without the scheme.
QString schemelessAddressesMasked(const QString& in) {
    static const QRegularExpression pattern(QStringLiteral(
        "(?<![A-Za-z0-9+.\\-/@:~*])(?:[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?\\.)+[A-Za-z]{2,63}(?::[0-9]{1,5})?"
        "/[^\\s\"'<>\\\\`\\[\\]]*"));
    return eachReplaced(in, pattern, [](const QRegularExpressionMatch& m) {
        return shownAddress(m.captured(0), [](const QString& found) {
            const QString web = QStringLiteral("https://");
            const QUrl url(web + found, QUrl::TolerantMode);
            const QString shown = url.isValid() ? address(url) : kMask;
            return shown.startsWith(web) ? shown.mid(web.size()) : kMask;
        });
    });
}

bool isMasked(QStringView value) {
    return value == kMask || value == QStringLiteral("\"***\"") || value == QStringLiteral("'***'") ||
           value == QStringLiteral("\\\"***\\\"");
}

QString secretValuesMasked(const QString& in) {
    static const QRegularExpression pattern(QStringLiteral(
        "(?<![A-Za-z0-9_.\\-])((?:\\\\)?[\"']?)([A-Za-z][A-Za-z0-9_.\\-]*)\\1(\\s*[:=]\\s*)"
        "(\\\\\"(?:[^\\\\]|\\\\[^\"])*\\\\\"|\"(?:[^\"\\\\]|\\\\.)*\"|'[^']*'|(?:Bearer|Basic)\\s+[^\\s,;&\"'}\\])]+|[^\\s,;&\"'{}\\[\\]()<>]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    auto it = pattern.globalMatch(in);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString name = compact(m.capturedView(2));
        const bool fieldOrParameter = !m.capturedView(1).isEmpty() || m.capturedView(3).contains(u'=');
        const bool secret = hasSecretEnding(name) || (fieldOrParameter && isShortSecretName(name));
        const QStringView value = m.capturedView(4);
        if (!secret || isMasked(value)) continue;
        out += QStringView(in).mid(from, m.capturedStart(4) - from);
        if (value.startsWith(QStringLiteral("\\\""))) out += QStringLiteral("\\\"***\\\"");
        else if (value.startsWith(u'"')) out += QStringLiteral("\"***\"");
        else if (value.startsWith(u'\'')) out += QStringLiteral("'***'");
        else out += kMask;
        from = m.capturedEnd(4);
    }
    out += QStringView(in).mid(from);
    return out;
}

}  // namespace

bool isSecretName(QStringView name) {
    const QString c = compact(name);
    return hasSecretEnding(c) || isShortSecretName(c);
}

QString address(const QUrl& url) {
    if (!url.isValid() || url.scheme().isEmpty()) return kMask;
    const QString scheme = url.scheme();
    if (!isStructured(scheme)) return scheme + QStringLiteral("://***");
    QString out = scheme + u':';
    if (!url.authority(QUrl::FullyEncoded).isEmpty() || url.isLocalFile()) {
        out += QStringLiteral("//");
        if (!url.userInfo(QUrl::FullyEncoded).isEmpty()) out += QStringLiteral("***@");
        out += maskedHost(url.host(QUrl::FullyEncoded));
        if (url.port() != -1) out += u':' + QString::number(url.port());
    }
    out += maskedPath(url.path(QUrl::FullyEncoded), url.isLocalFile());
    if (url.hasQuery()) out += u'?' + maskedQuery(url.query(QUrl::FullyEncoded));
    if (url.hasFragment()) out += u'#' + url.fragment(QUrl::FullyEncoded);
    return out;
}

QString text(const QString& in) {
    QString out = escapedAddressesMasked(in);
    out = addressesMasked(out);
    out = schemelessAddressesMasked(out);
    out = secretValuesMasked(out);
    out = withoutHome(std::move(out));
    static const QRegularExpression keyPath(QStringLiteral("/zarvo/(?!\\*\\*\\*(?:[\\s\"'<>\\\\?#]|$))[^\\s\"'<>\\\\]+"));
    return out.replace(keyPath, QStringLiteral("/zarvo/***"));
}

}  // namespace zarvo::redaction

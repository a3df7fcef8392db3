/*
 * Decides which addresses may be used, gathers the endpoint set from build-time macros, and cuts
 * keys and origins out of address text. The key check runs the general check first and then adds
 * its own rules for query, fragment and path. The helpers at the end keep no state and can be
 * called in any order; they let log text name a server without showing the key in its path.
 */
#include "features/tolvane/model/tolvane_endpoints.h"

#include "features/tolvane/model/tolvane_build_settings.h"

#include <QRegularExpression>
#include <QUrl>

namespace zarvo {

namespace {

const QString kZarvoPath = QStringLiteral("/zarvo/");

// Blank pieces are dropped after trimming, so doubled or trailing separators do no harm: "a; ,b,"
// gives "a" and "b", and an empty text gives an empty list.
QStringList splitList(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[;,]"));
    QStringList out;
    for (const QString& piece : text.split(separators)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) out << trimmed;
    }
    return out;
}

bool isWeb(const QUrl& url) {
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

}  // namespace

bool TolvaneAddressPolicy::allows(const QString& address) const {
    const QUrl url(address, QUrl::StrictMode);
    // Text before an "@" is user information and not the host, so an address can look as if it led
    // elsewhere; it is refused even over https.
    if (!isWeb(url) || !url.userInfo().isEmpty()) return false;
    if (url.scheme() == u"https") return true;
    // Only the host is compared, as a whole and without its port: a listed host is accepted on
    // every port, its subdomains are not. With an empty list plain http is refused.
    return plainHttpHosts.contains(url.host(), Qt::CaseInsensitive);
}

bool TolvaneAddressPolicy::isKeyAddress(const QString& address) const {
    if (!allows(address)) return false;
    const QUrl url(address, QUrl::StrictMode);
    if (url.hasQuery() || url.hasFragment()) return false;
    // Anchored at the end only, so "/x/zarvo/k1" matches while "/zarvo/k1/" and "/zarvo/k1/x" do
    // not.
    static const QRegularExpression keyPath(QStringLiteral("/zarvo/[A-Za-z0-9_-]{1,256}$"));
    // The encoded form keeps escapes as "%", which the character class refuses, so an escaped
    // slash cannot pass as part of a key.
    return keyPath.match(url.path(QUrl::FullyEncoded)).hasMatch();
}

TolvaneEndpoints TolvaneEndpoints::builtIn() {
    TolvaneEndpoints e;
    e.primary = QStringLiteral(ZARVO_TOLVANE_PRIMARY_URL);
    e.fallbackText = QStringLiteral(ZARVO_TOLVANE_FALLBACK_URLS);
    e.rawFallback = QStringLiteral(ZARVO_TOLVANE_RAW_URL);
    e.bot = QStringLiteral(ZARVO_TOLVANE_BOT_URL);
    e.policy.plainHttpHosts = splitList(QStringLiteral(ZARVO_TOLVANE_HTTP_HOSTS));
    return e;
}

bool TolvaneEndpoints::tolvaneBuild() const { return primary.contains(kZarvoPath); }

QStringList TolvaneEndpoints::fallbacks() const {
    QStringList out = splitList(fallbackText);
    out << rawFallback;
    return out;
}

QString TolvaneEndpoints::rawHost() const { return QUrl(rawFallback).host(); }

QString TolvaneEndpoints::pairingLink(const QString& code, const QString& token) const {
    return bot + QStringLiteral("?start=p_") + code + QLatin1Char('_') + token;
}

QString TolvaneEndpoints::payLink() const { return bot + QStringLiteral("?start=pay"); }

namespace tolvane {

QString keySegment(const QString& address) {
    // The last marker counts, and only a slash ends the key: "/zarvo/k1/x" gives "k1", but
    // "/zarvo/k1?a=1" gives "k1?a=1".
    const auto at = address.lastIndexOf(kZarvoPath);
    if (at < 0) {
        const auto slash = address.indexOf(QLatin1Char('/'));
        return slash < 0 ? address : address.left(slash);
    }
    const QString rest = address.mid(at + kZarvoPath.size());
    const auto slash = rest.indexOf(QLatin1Char('/'));
    return slash < 0 ? rest : rest.left(slash);
}

QString hostAndPort(const QString& address) {
    const QUrl url(address);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return QStringLiteral("(invalid address)");
    QString text = url.scheme() + QStringLiteral("://") + url.host(QUrl::FullyEncoded);
    if (url.port() != -1) text += QLatin1Char(':') + QString::number(url.port());
    return text;
}

std::optional<QString> originOf(const QString& address) {
    const QUrl url(address);
    if (!isWeb(url)) return std::nullopt;
    return hostAndPort(address);
}

QString masked(QString text, const QString& address) {
    // The whole address goes first: once its key were starred out, the address would no longer be
    // found in the text. The empty check matters because replacing an empty string inserts the
    // replacement throughout the text.
    if (!address.isEmpty()) text.replace(address, hostAndPort(address));
    const QString key = keySegment(address);
    // Without the marker keySegment returns the scheme, such as "https:", and masking that would
    // damage unrelated text.
    if (address.contains(kZarvoPath) && !key.isEmpty()) text.replace(key, QStringLiteral("***"));
    return text;
}

void appendUnique(QStringList& into, const QString& address) {
    if (!into.contains(address)) into << address;
}

}  // namespace tolvane

}  // namespace zarvo

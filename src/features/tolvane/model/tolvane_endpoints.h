#pragma once

// Where the edition's service is reached: its built-in addresses, the bot, which addresses an
// answer of the service may add, and the time limits of its requests.

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace zarvo {

// Which addresses a mirror list or a pairing answer may add: https anywhere, plain http only on
// the hosts the build names (none by default; tests name their loopback host).
struct TolvaneAddressPolicy {
    QStringList plainHttpHosts;

    // An http or https address with a host that the rule above allows, without user information.
    bool allows(const QString& address) const;
    // A key's subscription address: allowed, without query or fragment, and its path ends in
    // "/zarvo/" and the key (letters, digits, "-" and "_").
    bool isKeyAddress(const QString& address) const;

    bool operator==(const TolvaneAddressPolicy&) const = default;
};

struct TolvaneEndpoints {
    // The primary address and the three fallbacks (one text, split at ";" or ","), the raw-file
    // fallback, and the service's bot.
    QString primary;
    QString fallbackText;
    QString rawFallback;
    QString bot;
    TolvaneAddressPolicy policy;
    // A whole probe or mirror refresh, and a whole pairing request.
    std::chrono::milliseconds probeLimit{5000};
    std::chrono::milliseconds pairingLimit{4000};

    // The build's settings.
    static TolvaneEndpoints builtIn();

    // Whether the build ships with a key of its own (its primary address holds "/zarvo/").
    bool tolvaneBuild() const;
    // The fallback addresses in their order, then the raw-file fallback.
    QStringList fallbacks() const;
    // The host of the raw-file fallback (empty when it has none).
    QString rawHost() const;
    // The bot's deep links: pairing with a code and a token, and payment.
    QString pairingLink(const QString& code, const QString& token) const;
    QString payLink() const;

    bool operator==(const TolvaneEndpoints&) const = default;
};

namespace tolvane {

// The text after the last "/zarvo/" up to the next "/" (or the end); without "/zarvo/", the text
// before the first "/" (the scheme with its colon).
QString keySegment(const QString& address);
// "scheme://host[:port]" of an address, for log lines; "(invalid address)" when it has no host.
QString hostAndPort(const QString& address);
// The origin ("scheme://host[:port]") of an http or https address, or none.
std::optional<QString> originOf(const QString& address);
// `text` with the address and its key segment masked, so that no key reaches a log line.
QString masked(QString text, const QString& address);
// Appends `address` unless it is already there.
void appendUnique(QStringList& into, const QString& address);

}  // namespace tolvane

}  // namespace zarvo

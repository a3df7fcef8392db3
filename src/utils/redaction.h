#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

// What must not leave the machine, replaced by "***" — one set of rules for log lines and for
// the crash report that carries the logs' tails.
namespace zarvo::redaction {

// One address as a log line shows it. Web addresses and the app's own links keep their scheme,
// host, port, the common words of service and subscription paths ("api", "v1", "sub", ...) and
// their fragment; user information, a host label that reads as a token, the names after "/zarvo/"
// (keys, pairing codes), every other path segment (a token or a name, however short or
// word-like) and every query value become "***". A share link of a proxy (vless://, vmess://, ss://,
// trojan://, hysteria2://, tuic://, wireguard://, socks://, ... any scheme that is not one of those)
// is a credential as a whole and shows as "scheme://***". The user's home in a file address shows
// as "~", another user's name in "/home/<name>" as "***". An address that cannot be read is "***".
QString address(const QUrl& url);

// A free text (log lines, a report): every address in it as `address` shows it (also with
// JSON-escaped slashes, and a host with a path but no scheme), the value of every
// field, preference or parameter whose name holds a secret (`isSecretName`) in the forms
// `"name": value`, `name=value` and, for the long names, `name: value`, the user's home folder,
// other users' names in "/home/<name>", and whatever follows "/zarvo/".
QString text(const QString& text);

// Whether a field, preference or parameter of this name holds a secret: passwords and
// passphrases, keys and license keys, pairing ids, tokens, secrets, UUIDs, and the short names the
// edition and share links use ("sub", "t", "pass", "key", "auth", "psk", and "id", a share
// link's user id). Case, "-", "_" and "."
// do not matter ("lan-sharing-password", "lanSharingPassword" and "lan_sharing_password" alike).
bool isSecretName(QStringView name);

}  // namespace zarvo::redaction

#pragma once

// The SOCKS link that hands this machine's proxy to another device on the local network, and the
// text of its QR code.

#include <QString>

namespace zarvo {

// "socks://" with the user "tavrik" and the password when one is set, then the address and the
// port. The password is percent-encoded (so "@", ":", "/", "#" and "%" keep the link readable) and
// an IPv6 address is put in brackets.
QString lanSharingLink(const QString& address, int port, const QString& password);

// The QR code's text: a profile-title line "LAN only", the link, and "#LAN only" as its name.
QString lanSharingQrText(const QString& link);

}  // namespace zarvo

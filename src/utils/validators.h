#pragma once

#include <QString>
#include <QStringView>

namespace zarvo {

// Whole-text checks of user-typed values, each against a fixed ECMAScript pattern compiled on
// first use. They answer only yes or no.

// A decimal port from 1 to 65535, with no sign, leading zero or blank.
bool isPort(QStringView text);
// A port from 1 to 65000, or two such ports joined by ":" (not compared).
bool isPortOrPortRange(QStringView text);
// An http, https or ftp address with a host of dotted labels (the last of two or more letters) or
// four digit groups; trimmed of white space and lower-cased first. Whatever follows the host on
// the same line is accepted.
bool isUrl(QStringView text);
// Labels of ASCII letters, digits and hyphens, each followed by a dot, then a last label of two or
// more such characters.
bool isDomain(QStringView text);
// A dot and one label of two or more ASCII letters, digits or hyphens.
bool isDomainSuffix(QStringView text);
// A dotted-decimal IPv4 address, optionally followed by "/" and a prefix length from 0 to 32.
bool isIpCidr(QStringView text);
// A Windows executable name, or any non-empty text without a backslash.
bool isProcessName(QStringView text);
// A Windows path of an executable, or an absolute POSIX path without empty components.
bool isProcessPath(QStringView text);

}  // namespace zarvo

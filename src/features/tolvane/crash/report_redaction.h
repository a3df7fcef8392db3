#pragma once

#include <QString>

namespace zarvo {

// A log text with what must not leave the machine replaced by "***": the part of an address after
// "/zarvo/" (keys, pairing codes and tokens), user information in addresses
// ("scheme://user:pass@host"), the values of secret JSON fields ("password", "pass", "uuid",
// "private_key", keys and tokens) and of secret query or form parameters.
QString redactForReport(const QString& text);

}  // namespace zarvo

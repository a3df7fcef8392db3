#pragma once

#include <QString>

namespace zarvo {

// An address masked for display: a dotted text keeps its first and last parts ("1.*.*.4"); a colon
// text keeps its first group and stars every character of the others ("2001:***::*"); anything
// else gives "*.*.*.*".
QString obscureIp(const QString& text);

}  // namespace zarvo

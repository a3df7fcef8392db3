#pragma once

#include <QColor>

namespace zarvo {

// The fixed colours that widget-free logic hands to the views: the same for every seed colour, with
// a light and a dark value where the two modes differ.
namespace status_colours {

// The connection button's states: busy (connecting, stopping), connected, failed.
inline constexpr QRgb connectionBusy = 0xFFFF9800;
inline constexpr QRgb connectionOn = 0xFF5CD65C;
inline constexpr QRgb connectionFailed = 0xFFE5484D;

// The modes of the chain's timeline.
inline constexpr QRgb chainPsiphon = 0xFFD52027;
inline constexpr QRgb chainWarp = 0xFFF6821F;
inline constexpr QRgb chainProfile = 0xFF3282B8;

// An outbound's delay: fast, slow, too slow or failed.
inline QColor delayFast(bool dark) { return QColor::fromRgba(dark ? 0xFF8BC34A : 0xFF4CAF50); }
inline QColor delaySlow(bool dark) { return QColor::fromRgba(dark ? 0xFFFF9800 : 0xFFFF6E40); }
inline QColor delayBad(bool dark) { return QColor::fromRgba(dark ? 0xFFFF5252 : 0xFFF44336); }

// The exit address at the end of the chain.
inline QColor finalIp(bool dark) { return QColor::fromRgba(dark ? 0xFF99AD7A : 0xFF57880D); }

}  // namespace status_colours

}  // namespace zarvo

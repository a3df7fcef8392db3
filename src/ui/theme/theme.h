#pragma once

#include "ui/theme/color_scheme.h"

#include <QPalette>
#include <QSize>
#include <QString>

#include <chrono>

namespace zarvo::ui {

// The fixed sizes of the interface, in one place.
namespace sizes {
inline constexpr QSize windowMinimum{368, 568};
inline constexpr QSize windowDefault{868, 668};
inline constexpr int cardRadius = 12;
inline constexpr int dialogRadius = 28;
inline constexpr int sheetRadius = 32;
inline constexpr int rowMinHeight = 48;
inline constexpr int railWidth = 88;
inline constexpr int barHeight = 72;
}  // namespace sizes

// Animation lengths; one switch makes them all zero (tests, screenshots).
class Animations {
public:
    static bool enabled();
    static void setEnabled(bool on);
    // `d`, or zero while animations are off.
    static int ms(std::chrono::milliseconds d);
};

inline constexpr std::chrono::milliseconds kThemeChange{200};
inline constexpr std::chrono::milliseconds kPageForward{150};
inline constexpr std::chrono::milliseconds kPageReverse{100};

// The application stylesheet for a scheme and a font family (empty: the default font).
QString styleSheet(const ColorScheme& scheme, const QString& fontFamily);
// The style sheet of the boot error screen, shown when start-up failed: fixed colours, since the
// preferences and the theme may not have loaded.
QString bootErrorStyleSheet();
// The palette of a scheme, for what the stylesheet does not reach.
QPalette palette(const ColorScheme& scheme);

}  // namespace zarvo::ui

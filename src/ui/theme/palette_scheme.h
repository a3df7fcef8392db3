#pragma once

#include "core/theme/app_theme.h"
#include "ui/theme/color_scheme.h"

#include <QPalette>

#include <functional>

namespace zarvo::ui {

// The colour scheme a widget is drawn in, read back from its palette (light text means the dark
// scheme), for views that paint roles the palette does not carry.
inline ColorScheme schemeOfPalette(const QPalette& palette) {
    return ColorScheme::fromSeed(QColor::fromRgba(kThemeSeedColor), palette.color(QPalette::Text).lightness() > 128);
}

// One role of the scheme a widget is drawn in, read from its palette (for an icon that follows a
// live theme change).
inline std::function<QColor(const QPalette&)> schemeColour(QColor ColorScheme::*role) {
    return [role](const QPalette& palette) { return schemeOfPalette(palette).*role; };
}

}  // namespace zarvo::ui

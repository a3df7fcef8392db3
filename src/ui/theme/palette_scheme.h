#pragma once

#include "core/theme/app_theme.h"
#include "ui/theme/color_scheme.h"

#include <QPalette>

namespace zarvo::ui {

// The colour scheme a widget is drawn in, read back from its palette (light text means the dark
// scheme), for views that paint roles the palette does not carry.
inline ColorScheme schemeOfPalette(const QPalette& palette) {
    return ColorScheme::fromSeed(QColor::fromRgba(kThemeSeedColor), palette.color(QPalette::Text).lightness() > 128);
}

}  // namespace zarvo::ui

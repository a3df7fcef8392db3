#pragma once

#include <QColor>
#include <QString>

namespace zarvo::ui {

// The colour roles the stylesheet and the pages use, derived from one seed colour.
struct ColorScheme {
    bool dark = false;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor surface, onSurface, onSurfaceVariant, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor outline, outlineVariant;
    QColor error, onError, errorContainer, onErrorContainer;
    // The page background (pure black in the black mode).
    QColor background;

    // The light or dark scheme of `seed`'s hue.
    static ColorScheme fromSeed(QColor seed, bool dark);
    // This dark scheme on a pure black page.
    ColorScheme withBlackPage() const;
    // Every colour moved linearly towards `other`'s by `t`.
    ColorScheme lerp(const ColorScheme& other, double t) const;
};

// The contrast ratio of two colours (1 to 21).
double contrastRatio(const QColor& a, const QColor& b);

}  // namespace zarvo::ui

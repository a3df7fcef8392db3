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

    // Roles of fixed colours, the same for every seed (a light and a dark value where they differ).
    // The error line under a text field, and the error toast's icon.
    QColor fieldError, toastError;
    // A link in running text, and the same link while it has the keyboard focus.
    QColor link, linkFocused;
    // The levels of the log's lines (fatal shares the panic colour).
    QColor logTrace, logDebug, logInfo, logWarn, logError, logPanic;
    // A warning icon.
    QColor warning;
    // A region's delay: fast (under 150 ms) and slow (under 400 ms); slower shows the error colour.
    QColor pingFast, pingSlow;
    // The tint of the home page's world map.
    QColor mapTint;
    // The connection button's face and its keyboard focus ring.
    QColor connectionFace, connectionRing;
    // Shadows under raised shapes and shades of flat ones, and the scrim over a page under a panel:
    // opaque here, each use gives its own alpha (withAlpha).
    QColor shadow, scrim;

    // The light or dark scheme of `seed`'s hue.
    static ColorScheme fromSeed(QColor seed, bool dark);
    // This dark scheme on a pure black page.
    ColorScheme withBlackPage() const;
    // Every colour moved linearly towards `other`'s by `t`.
    ColorScheme lerp(const ColorScheme& other, double t) const;

private:
    // The roles that do not derive from the seed, for `dark`.
    void setFixedRoles();
};

// `colour` with the alpha `alpha` (0..255): a shadow, a scrim, or a state layer (the hover or
// press overlay in the ink colour).
inline QColor withAlpha(const QColor& colour, int alpha) {
    return QColor(colour.red(), colour.green(), colour.blue(), alpha);
}

// Colours that do not follow the theme.
namespace fixedColours {
// A QR code is black on white in every theme: readers need the contrast.
inline constexpr QRgb qrDark = 0xFF000000;
inline constexpr QRgb qrLight = 0xFFFFFFFF;
// The launch splash and the boot error screen, shown before the preferences and the theme load.
inline constexpr QRgb bootBackground = 0xFF121212;
inline constexpr QRgb bootTitle = 0xFFFFFFFF;
inline constexpr QRgb bootText = 0xFFFF8A80;
inline constexpr QRgb bootDetail = 0xFF9E9E9E;
}  // namespace fixedColours

// The contrast ratio of two colours (1 to 21).
double contrastRatio(const QColor& a, const QColor& b);

}  // namespace zarvo::ui

/*
 * Derives a full set of interface colours from the hue of one seed colour. A table gives each
 * derived role a chroma and two tones, one for light and one for dark; the remaining roles get
 * fixed values that may depend on the dark flag. A finished scheme can be copied with a black page
 * or blended with another one, and contrastRatio measures how well two colours stand apart.
 */
#include "ui/theme/color_scheme.h"

#include <cmath>

namespace zarvo::ui {

namespace {

// A colour of `hue` and `chroma` (0..1) at `tone` (0 black .. 100 white).
QColor tone(double hue, double chroma, double t) {
    // Tone is used directly as HSL lightness. A chroma of 0.55 stays 0.55 at tone 50, falls to
    // 0.55 * (1 - 0.256) = 0.41 at tone 90, and is halved at 0 and 100.
    const double l = t / 100.0;
    // Keep very light and very dark tones from turning grey or garish.
    const double s = chroma * (1.0 - std::pow(std::abs(2 * l - 1), 3.0) * 0.5);
    return QColor::fromHslF(float(hue), float(std::clamp(s, 0.0, 1.0)), float(l));
}

// Channels are made linear before they are weighted. The weights add up to 1, so black gives 0 and
// white gives 1.
double luminance(const QColor& c) {
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

// Gives a at t = 0 and b at t = 1. Alpha is blended too, which mapTint needs: it is translucent in
// the dark scheme and opaque in the light one.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

}  // namespace

// Each role's chroma and its tone in the light and in the dark scheme.
struct RoleTone {
    // A pointer to member lets one loop fill every role in the table.
    QColor ColorScheme::*role;
    double chroma;
    double light;
    double dark;
};

ColorScheme ColorScheme::fromSeed(QColor seed, bool dark) {
    // Only the seed's hue is used; these chromas replace its own saturation.
    constexpr double p = 0.55, s = 0.30, n = 0.06, nv = 0.10, e = 0.75;
    static const RoleTone roles[] = {
        {&ColorScheme::primary, p, 40, 80},
        {&ColorScheme::onPrimary, p, 100, 20},
        {&ColorScheme::primaryContainer, p, 90, 30},
        {&ColorScheme::onPrimaryContainer, p, 10, 90},
        {&ColorScheme::secondary, s, 40, 80},
        {&ColorScheme::onSecondary, s, 100, 20},
        {&ColorScheme::secondaryContainer, s, 90, 30},
        {&ColorScheme::onSecondaryContainer, s, 10, 90},
        {&ColorScheme::surface, n, 98, 6},
        {&ColorScheme::onSurface, n, 10, 90},
        {&ColorScheme::onSurfaceVariant, nv, 30, 80},
        {&ColorScheme::surfaceContainerLow, n, 96, 10},
        {&ColorScheme::surfaceContainer, n, 94, 12},
        {&ColorScheme::surfaceContainerHigh, n, 92, 17},
        {&ColorScheme::surfaceContainerHighest, n, 90, 22},
        {&ColorScheme::outline, nv, 50, 60},
        {&ColorScheme::outlineVariant, nv, 80, 30},
        {&ColorScheme::error, e, 40, 80},
        {&ColorScheme::onError, e, 100, 20},
        {&ColorScheme::errorContainer, e, 90, 30},
        {&ColorScheme::onErrorContainer, e, 10, 90},
    };
    // Qt reports a hue of -1 for greys, which becomes 0, so a grey seed gives a red-tinted scheme.
    const double h = std::max(0.0, double(seed.hslHueF()));
    ColorScheme c;
    c.dark = dark;
    for (const RoleTone& r : roles) {
        // Error roles stay at hue 0, red, whatever the seed.
        const bool errorTone = r.role == &ColorScheme::error || r.role == &ColorScheme::onError ||
                               r.role == &ColorScheme::errorContainer || r.role == &ColorScheme::onErrorContainer;
        c.*(r.role) = tone(errorTone ? 0.0 : h, r.chroma, dark ? r.dark : r.light);
    }
    c.background = c.surface;
    // The fixed roles read the dark flag, so it has to be set before this call.
    c.setFixedRoles();
    return c;
}

void ColorScheme::setFixedRoles() {
    auto rgb = [](QRgb value) { return QColor::fromRgba(value); };
    fieldError = rgb(0xFFD32F2F);
    toastError = rgb(0xFFB3261E);
    link = rgb(dark ? 0xFF90CAF9 : 0xFF1565C0);
    linkFocused = rgb(dark ? 0xFF81C784 : 0xFF1B6E2F);
    logTrace = rgb(0xFF40C4FF);
    logDebug = rgb(0xFF9E9E9E);
    logInfo = rgb(0xFF8BC34A);
    logWarn = rgb(0xFFFF9800);
    logError = rgb(0xFFFF5252);
    logPanic = rgb(0xFFF44336);
    warning = rgb(0xFFFFC107);
    pingFast = rgb(dark ? 0xFF76FF03 : 0xFF388E3C);
    pingSlow = rgb(0xFFF57C00);
    // An alpha of 38 out of 255 is about 15 % white.
    mapTint = dark ? QColor(255, 255, 255, 38) : rgb(0xFF9E9E9E);
    connectionFace = rgb(0xFFFFFFFF);
    connectionRing = rgb(0xFF9E9E9E);
    shadow = rgb(0xFF000000);
    scrim = rgb(0xFF000000);
}

ColorScheme ColorScheme::withBlackPage() const {
    ColorScheme c = *this;
    // Only the page turns black; surface and its containers keep their tones.
    c.background = QColor(0, 0, 0);
    return c;
}

ColorScheme ColorScheme::lerp(const ColorScheme& o, double t) const {
    // This copy decides what can't be blended, such as the dark flag, which flips at t = 0.5. A
    // colour role left out of the list below would jump there as well.
    ColorScheme c = t < 0.5 ? *this : o;
    for (auto member : {&ColorScheme::primary, &ColorScheme::onPrimary, &ColorScheme::primaryContainer,
                        &ColorScheme::onPrimaryContainer, &ColorScheme::secondary, &ColorScheme::onSecondary,
                        &ColorScheme::secondaryContainer, &ColorScheme::onSecondaryContainer, &ColorScheme::surface,
                        &ColorScheme::onSurface, &ColorScheme::onSurfaceVariant, &ColorScheme::surfaceContainerLow,
                        &ColorScheme::surfaceContainer, &ColorScheme::surfaceContainerHigh, &ColorScheme::surfaceContainerHighest,
                        &ColorScheme::outline,
                        &ColorScheme::outlineVariant, &ColorScheme::error, &ColorScheme::onError, &ColorScheme::errorContainer,
                        &ColorScheme::onErrorContainer, &ColorScheme::background, &ColorScheme::fieldError,
                        &ColorScheme::toastError, &ColorScheme::link, &ColorScheme::linkFocused, &ColorScheme::logTrace,
                        &ColorScheme::logDebug, &ColorScheme::logInfo, &ColorScheme::logWarn, &ColorScheme::logError,
                        &ColorScheme::logPanic, &ColorScheme::warning, &ColorScheme::pingFast, &ColorScheme::pingSlow,
                        &ColorScheme::mapTint, &ColorScheme::connectionFace, &ColorScheme::connectionRing,
                        &ColorScheme::shadow, &ColorScheme::scrim})
        c.*member = mix(this->*member, o.*member, t);
    return c;
}

double contrastRatio(const QColor& a, const QColor& b) {
    double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments doesn't matter and the result
    // is at least 1. Black and white give 1.05 / 0.05 = 21.
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

}  // namespace zarvo::ui

#pragma once

// What the country views show, as pure functions of the countries' state and the chosen country:
// the Russian texts of the tiles and the card, the signal level of a delay and where the landmark
// card stands next to its flag.

#include "features/tolvane/country/zarvo_country.h"
#include "features/tolvane/country/zarvo_country_notifier.h"

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace zarvo {

// "1 сервер", "5 серверов" for 5 and up, otherwise "<n> сервера".
QString serverCountText(int count);
// "…" before a measurement, "<ms> мс", or "нет ответа" from 65000 up.
QString pingText(int ms);
// Bars of a delay: 3 below 150, 2 below 400, 1 from 400; 0 when not measured or without answer.
int signalLevel(int ms);

// A country tile's second line: the city, the server count and, once some server was measured, how
// many of them answered ("Рига · 5 серверов · отвечают 2 из 5").
QString countryTileSubtitle(const ZarvoCountryStat& stat);
// The automatic tile's second line, naming the country in use when it is known.
QString autoTileSubtitle(const std::optional<ZarvoCountry>& current);
// The settings tile's second line for the stored choice (empty: automatic).
QString countrySettingsSubtitle(const QString& chosen);

// What the home page's country card shows.
struct CountryCardText {
    std::optional<ZarvoCountry> country;  // none: automatic with no country known
    QString title;                        // the country's name, or "Страна: авто"
    QString status;
    std::optional<int> badgeDelay;        // the best delay of the country's servers, when it has any
};
// `chosen` is the stored choice (empty: automatic); `state` is null until the countries are known.
CountryCardText countryCardText(const QString& chosen, const ZarvoCountriesState* state);

// The landmark card is this wide.
inline constexpr qreal kLandmarkCardWidth = 240;

// Where the landmark card of a flag stands: its left edge, and either its bottom edge's distance
// from the bottom of the screen (above the flag) or its top edge (below it).
struct LandmarkCardPlacement {
    qreal left = 0;
    bool above = false;
    qreal edge = 0;  // above: distance of the card's bottom from the screen's bottom; below: its top

    friend bool operator==(const LandmarkCardPlacement&, const LandmarkCardPlacement&) = default;
};
// Centred on the flag and kept 10 from the sides; above the flag when there is room for it
// (195) or more room than below, otherwise below; always inside the insets.
LandmarkCardPlacement placeLandmarkCard(const QRectF& flagRect, const QSizeF& screen, const QMarginsF& insets);

}  // namespace zarvo

#pragma once

// The countries of the edition's servers: the built-in table with Russian names, cities and
// landmarks, and reading a country code and a protocol out of a server's tag.
//
// Tags have the form "Зарво-<CC>-<n>-<protocol>" (current) or "Зарво-<n>-<protocol>" (older
// servers, all in Latvia).

#include <QString>

#include <span>

namespace zarvo {

struct ZarvoCountry {
    QString code;      // two letters, upper case
    QString name;      // the Russian name shown everywhere
    QString city;      // may be empty
    QString landmark;  // caption of the landmark picture; may be empty
    bool aiFriendly = false;

    bool hasLandmark() const { return !landmark.isEmpty(); }
    // The packaged picture: "assets/landmarks/<code in lower case>.jpg".
    QString assetPath() const;
    // Each letter moved onto the regional indicator symbols: the flag emoji of a two-letter code.
    QString flagEmoji() const;

    // The table entry of `code` (any case), or a record named by the upper-cased code with no city,
    // no landmark and no AI access.
    static ZarvoCountry byCode(const QString& code);

    friend bool operator==(const ZarvoCountry&, const ZarvoCountry&) = default;
};

// The 20 countries, in their fixed order.
std::span<const ZarvoCountry> zarvoCountries();

// The upper-case country of a server: the tag's own code; else the code the core measured; else
// "LV" for an older tag; else empty.
QString countryCodeOfTag(const QString& tag, const QString& coreCountryCode = {});

// The protocol part of a tag of either form, or empty.
QString protocolOfTag(const QString& tag);

// True for the UDP protocols (a protocol part beginning with "HY", any case).
bool isUdpProtocolTag(const QString& tag);

}  // namespace zarvo

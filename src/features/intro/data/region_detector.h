#pragma once

#include <QString>

#include <optional>

namespace zarvo {

// A system locale name read as a language and a country.
struct SystemLocale {
    QString language = QStringLiteral("en");
    std::optional<QString> country;

    bool operator==(const SystemLocale&) const = default;

    // Splits the name at "_", "-" or ".": the language is the first piece in lower case, the
    // country the first later piece of exactly two characters, upper-cased. An empty name reads
    // as English without a country.
    static SystemLocale parse(const QString& name);
};

// Guesses the user's country from the time zone and the locale, without asking anyone.
class RegionDetector {
public:
    // The country (two upper-case letters; "US" when nothing points elsewhere) of the current time
    // zone and the system locale. Throws when the system has no readable time zone.
    static QString detect();

    // The same for a given offset from UTC in whole minutes, zone name (an id such as
    // "Asia/Tehran", an abbreviation such as "IRST" or a long name) and locale name.
    static QString detect(int offsetMinutes, const QString& zoneName, const QString& localeName);
};

}  // namespace zarvo

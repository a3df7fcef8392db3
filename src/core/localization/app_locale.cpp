/*
 * Describes the interface languages through one table of codes and picks the language that fits
 * the system. The small lookups read their row of that table by the position of the enum value.
 * For the system locale, findDeviceLocale collects the UI language tags, matchUiLanguages parses
 * them into codes and chooses one set, and matchLocale turns that set into a value. Each of these
 * steps has a fallback, so a value comes out whatever the system reports.
 */
#include "core/localization/app_locale.h"
#include "core/localization/device_locale.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace zarvo {

namespace {

struct LocaleInfo {
    const char* name;
    const char* language;
    const char* country;  // empty: none
};

// Rows stand in the order of the enum, because info() indexes by position: ptBr is value 6 and
// must find row 6, counted from 0.
constexpr LocaleInfo kInfo[] = {
    {"en", "en", ""},     {"ar", "ar", ""}, {"es", "es", ""}, {"fa", "fa", ""},
    {"fr", "fr", ""},     {"id", "id", ""}, {"ptBr", "pt", "BR"}, {"ru", "ru", ""},
    {"tr", "tr", ""},     {"zhCn", "zh", "CN"}, {"zhTw", "zh", "TW"},
};

const LocaleInfo& info(AppLocale locale) { return kInfo[appLocaleIndex(locale)]; }

// The keys are lower case, so the caller lowers the code first. A code without a replacement comes
// back unchanged: "in" gives "id", "fr" stays "fr".
QString canonicalLanguage(const QString& code) {
    static const QHash<QString, QString> replaced = {
        {QStringLiteral("in"), QStringLiteral("id")}, {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    return replaced.value(code, code);
}

QString canonicalCountry(const QString& code) {
    static const QHash<QString, QString> replaced = {
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    return replaced.value(code, code);
}

}  // namespace

int appLocaleIndex(AppLocale locale) { return static_cast<int>(locale); }

QString appLocaleName(AppLocale locale) { return QString::fromLatin1(info(locale).name); }

// Compares with case, so "ptBr" is found while "ptbr" and "pt_BR" are not.
std::optional<AppLocale> appLocaleFromName(QStringView name) {
    for (AppLocale locale : kAppLocales)
        if (name == QLatin1StringView(info(locale).name)) return locale;
    return std::nullopt;
}

QString toString(AppLocale locale) { return QStringLiteral("AppLocale.") + appLocaleName(locale); }

QString languageCode(AppLocale locale) { return QString::fromLatin1(info(locale).language); }

std::optional<QString> countryCode(AppLocale locale) {
    const char* country = info(locale).country;
    if (*country == '\0') return std::nullopt;
    return QString::fromLatin1(country);
}

QLocale toQLocale(AppLocale locale) {
    const auto country = countryCode(locale);
    return QLocale(country ? languageCode(locale) + QLatin1Char('_') + *country : languageCode(locale));
}

QString localeName(AppLocale locale) {
    static const QHash<QString, QString> names = {
        {QStringLiteral("ar"), QString::fromUtf8("العربية")},
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("es"), QStringLiteral("Spanish")},
        {QStringLiteral("fa"), QString::fromUtf8("فارسی")},
        {QStringLiteral("fr"), QString::fromUtf8("Français")},
        {QStringLiteral("id"), QStringLiteral("Indonesian")},
        {QStringLiteral("pt_BR"), QStringLiteral("Portuguese (Brazil)")},
        {QStringLiteral("ru"), QString::fromUtf8("Русский")},
        {QStringLiteral("tr"), QString::fromUtf8("Türkçe")},
        {QStringLiteral("zh"), QString::fromUtf8("中文 (中国)")},
        {QStringLiteral("zh_CN"), QString::fromUtf8("中文 (中国)")},
        {QStringLiteral("zh_TW"), QString::fromUtf8("中文 (台湾)")},
    };
    return names.value(textDataName(locale), QStringLiteral("Unknown"));
}

QString textDataName(AppLocale locale) {
    const auto country = countryCode(locale);
    return country ? languageCode(locale) + QLatin1Char('_') + *country : languageCode(locale);
}

QString fontFamily(AppLocale locale) {
    return locale == AppLocale::fa ? QString::fromUtf16(kPersianFontFamily) : QString();
}

// Reads a language, then an optional script, then an optional country, in that order, and ignores
// what follows. A tag that does not start with a language gives no codes at all: "C.UTF-8" is cut
// to "C", which is too short for one.
LocaleCodes parseLocaleTag(QStringView tag) {
    // Drop an encoding or modifier ("de_DE.UTF-8", "sr_RS@latin").
    qsizetype end = tag.size();
    for (QChar stop : {QLatin1Char('.'), QLatin1Char('@')})
        if (const auto at = tag.indexOf(stop); at >= 0 && at < end) end = at;
    const auto parts = tag.first(end).toString().split(QRegularExpression(QStringLiteral("[-_]")));

    LocaleCodes codes;
    static const QRegularExpression languageForm(QStringLiteral("^[A-Za-z]{2,3}$"));
    static const QRegularExpression scriptForm(QStringLiteral("^[A-Za-z]{4}$"));
    // Two letters, or three digits for a wider region such as 419.
    static const QRegularExpression countryForm(QStringLiteral("^([A-Za-z]{2}|[0-9]{3})$"));
    int i = 0;
    if (i < parts.size() && languageForm.match(parts[i]).hasMatch())
        codes.language = canonicalLanguage(parts[i++].toLower());
    else
        return codes;
    // Consumed only when it has four letters; otherwise the same part is tried as the country, as
    // in "pt_BR".
    if (i < parts.size() && scriptForm.match(parts[i]).hasMatch()) {
        const QString s = parts[i++].toLower();
        codes.script = s.left(1).toUpper() + s.mid(1);
    }
    if (i < parts.size() && countryForm.match(parts[i]).hasMatch())
        codes.country = canonicalCountry(parts[i].toUpper());
    return codes;
}

const AppLocaleUtils& AppLocaleUtils::instance() {
    static const AppLocaleUtils utils;
    return utils;
}

QList<QLocale> AppLocaleUtils::supportedLocales() const {
    QList<QLocale> out;
    for (AppLocale locale : kAppLocales) out.append(toQLocale(locale));
    return out;
}

// Tries language and country together, then the only locale of that language, then the country. So
// pt with PT gives ptBr, the sole entry for pt; zh with SG gives zhCn, the first of two; de with
// BR gives ptBr by its country alone.
AppLocale AppLocaleUtils::matchLocale(const LocaleCodes& codes) {
    const auto countryOf = [](AppLocale l) { return countryCode(l).value_or(QString()); };
    // Codes with a script skip the exact pass; zh, Hant, TW still reaches zhTw through the country
    // test further down.
    if (codes.script.isEmpty()) {
        for (AppLocale l : kAppLocales)
            if (languageCode(l) == codes.language && countryOf(l) == codes.country) return l;
    }
    QList<AppLocale> sameLanguage;
    for (AppLocale l : kAppLocales)
        if (languageCode(l) == codes.language) sameLanguage.append(l);
    if (sameLanguage.size() == 1) return sameLanguage.front();
    if (sameLanguage.isEmpty()) {
        // An empty country equals that of en, the first row without one, so a lone unknown
        // language ends at en here.
        for (AppLocale l : kAppLocales)
            if (countryOf(l) == codes.country) return l;
        return AppLocale::en;
    }
    if (!codes.country.isEmpty())
        for (AppLocale l : sameLanguage)
            if (countryOf(l) == codes.country) return l;
    return sameLanguage.front();
}

AppLocale matchUiLanguages(const QStringList& tags) {
    // The toolkit lists the locale it has data for before the one the user set (for de_BR: "de",
    // "de-Latn-DE", "de-DE", then "de-BR"), so every tag is tried, not only the first.
    std::vector<LocaleCodes> all;
    all.reserve(std::size_t(tags.size()));
    for (const QString& tag : tags) all.push_back(parseLocaleTag(tag));
    // Empty codes are turned away first: without that, a tag with no country would equal the empty
    // country of en and end the second search before a later tag is tried.
    const auto ours = [](auto code, auto of) {
        return !code.isEmpty() && std::ranges::any_of(kAppLocales, [&](AppLocale l) { return of(l) == code; });
    };
    for (const LocaleCodes& codes : all)
        if (ours(codes.language, [](AppLocale l) { return languageCode(l); })) return AppLocaleUtils::matchLocale(codes);
    // Runs only when no tag is in a known language, so a later tag's language outweighs an earlier
    // tag's region: "de-BR" then "fr" gives fr.
    for (const LocaleCodes& codes : all)
        if (ours(codes.country, [](AppLocale l) { return countryCode(l).value_or(QString()); }))
            return AppLocaleUtils::matchLocale(codes);
    return all.empty() ? AppLocale::en : AppLocaleUtils::matchLocale(all.front());
}

AppLocale AppLocaleUtils::findDeviceLocale() const {
    const QLocale system = QLocale::system();
    const QStringList tags = system.uiLanguages();
    // The system locale's own name stands in when no UI languages are reported, so there is at
    // least one tag to parse.
    return matchUiLanguages(tags.isEmpty() ? QStringList{system.name()} : tags);
}

}  // namespace zarvo

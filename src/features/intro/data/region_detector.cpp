/*
 * Turns a UTC offset, a zone name and a locale name into a two-letter country code. The clues are
 * tried in order: two offsets that settle the matter before the name is read, then the zone's
 * name, then the countries that share the offset, narrowed by the locale's country and after that
 * its language. The first match wins, and "US" is left when nothing fits. The name tests compare
 * lower-case text, so the zone name must be lowered before it reaches them.
 */
#include "features/intro/data/region_detector.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <initializer_list>
#include <stdexcept>

namespace zarvo {

namespace {

// The last segment of a zone id, lower case with "_" for spaces, to its country.
const QHash<QString, QString>& cities() {
    // Filled on the first call and shared after that. Insert replaces an earlier entry, so a city
    // listed under two countries would belong to the later one.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        const auto add = [&t](const char* country, std::initializer_list<const char*> names) {
            for (const char* name : names) t.insert(QString::fromLatin1(name), QString::fromLatin1(country));
        };
        add("IR", {"tehran"});
        add("AF", {"kabul"});
        add("TR", {"istanbul"});
        add("CN", {"shanghai", "chongqing", "urumqi", "harbin"});
        add("RU", {"moscow", "kaliningrad", "samara", "yekaterinburg", "omsk", "novosibirsk", "barnaul", "tomsk",
                   "krasnoyarsk", "irkutsk", "chita", "yakutsk", "vladivostok", "magadan", "sakhalin", "kamchatka",
                   "anadyr", "volgograd", "saratov", "astrakhan"});
        add("BR", {"sao_paulo", "fortaleza", "recife", "manaus", "belem", "cuiaba", "bahia", "rio_branco", "noronha",
                   "porto_velho", "campo_grande"});
        return t;
    }();
    return table;
}

// Compares the whole name. Abbreviations need this, as a few letters can turn up inside an
// unrelated longer name.
bool isOneOf(const QString& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == QLatin1String(n)) return true;
    return false;
}

// Accepts a part of the name, so "russia time zone 3" matches on "russia".
bool containsAny(const QString& name, std::initializer_list<const char*> parts) {
    for (const char* p : parts)
        if (name.contains(QLatin1String(p))) return true;
    return false;
}

// The country a zone name names, if any.
std::optional<QString> countryOfZone(const QString& zone, int offset) {
    if (zone.contains(QLatin1Char('/'))) {
        // "america/sao paulo" gives "sao paulo", then "sao_paulo", the form of the table's keys. A
        // city not in the table falls through to the name tests below.
        QString city = zone.section(QLatin1Char('/'), -1);
        city.replace(QLatin1Char(' '), QLatin1Char('_'));
        if (const auto hit = cities().constFind(city); hit != cities().constEnd()) return *hit;
    }
    if (isOneOf(zone, {"irst", "irdt"}) || zone.contains(QLatin1String("iran"))) return QStringLiteral("IR");
    if (zone == u"aft" || zone.contains(QLatin1String("afghanistan"))) return QStringLiteral("AF");
    if (zone == u"trt" || containsAny(zone, {"turkey", "istanbul"})) return QStringLiteral("TR");
    if (containsAny(zone, {"china", "beijing"})) return QStringLiteral("CN");
    // "cst" is also the abbreviation of North American central time, so it counts as China only at
    // UTC+8 (480 minutes).
    if (zone == u"cst" && offset == 480) return QStringLiteral("CN");
    if (containsAny(zone, {"russia", "moscow"}) ||
        isOneOf(zone, {"msk", "yekt", "omst", "krat", "irkt", "yakt", "vlat", "magt", "pett", "sakt", "sret"}) ||
        containsAny(zone, {"ekaterinburg", "kaliningrad", "yakutsk", "vladivostok", "magadan", "sakhalin", "kamchatka",
                           "astrakhan", "saratov", "volgograd", "altai", "tomsk", "transbaikal", "n. central asia",
                           "north asia"}))
        return QStringLiteral("RU");
    if (isOneOf(zone, {"brt", "brst"}) ||
        containsAny(zone, {"brazil", "brasilia", "e. south america", "central brazilian", "tocantins", "bahia"}))
        return QStringLiteral("BR");
    return std::nullopt;
}

// The countries an offset may belong to.
QStringList candidatesOf(int offset) {
    // Offsets are in minutes and can have several candidates: 180 gives TR and RU, 480 gives CN
    // and RU, -180 only BR, and 330 none. The caller tests only for membership, so the order
    // carries no meaning.
    QStringList out;
    if (offset == 180) out << QStringLiteral("TR");
    if (offset == 480) out << QStringLiteral("CN");
    if (offset >= 120 && offset <= 720 && offset % 60 == 0) out << QStringLiteral("RU");
    if (offset <= -120 && offset >= -300 && offset % 60 == 0) out << QStringLiteral("BR");
    return out;
}

// The country of a language, for the tie-break between candidates.
std::optional<QString> countryOfLanguage(const QString& language) {
    static const QHash<QString, QString> table{
        {QStringLiteral("fa"), QStringLiteral("IR")}, {QStringLiteral("ps"), QStringLiteral("AF")},
        {QStringLiteral("tr"), QStringLiteral("TR")}, {QStringLiteral("zh"), QStringLiteral("CN")},
        {QStringLiteral("ru"), QStringLiteral("RU")}, {QStringLiteral("pt"), QStringLiteral("BR")},
    };
    if (const auto hit = table.constFind(language); hit != table.constEnd()) return *hit;
    return std::nullopt;
}

}  // namespace

SystemLocale SystemLocale::parse(const QString& name) {
    static const QRegularExpression separators(QStringLiteral("[_\\-.]"));
    const QStringList pieces = name.split(separators);
    SystemLocale out;
    // Splitting an empty name still yields one empty piece. A name that starts with a separator,
    // such as "_TR", also keeps the defaults, without its country.
    if (pieces.isEmpty() || pieces.first().isEmpty()) return out;
    out.language = pieces.first().toLower();
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        // The length test skips script names: "zh-Hans-CN" passes over "Hans" and takes "CN". The
        // first match ends the search.
        if (pieces[i].size() == 2) {
            out.country = pieces[i].toUpper();
            break;
        }
    }
    return out;
}

QString RegionDetector::detect() {
    const QDateTime now = QDateTime::currentDateTime();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // The zone's id ("Asia/Tehran") says the most; its abbreviation serves where there is none.
    QString name = zone.isValid() ? QString::fromUtf8(zone.id()) : QString();
    if (name.isEmpty()) name = now.timeZoneAbbreviation();
    // Throws instead of guessing, which lets AutoRegionSelection::run turn to its network lookup.
    if (!now.isValid() || name.isEmpty()) throw std::runtime_error("the local time zone cannot be read");
    // offsetFromUtc gives seconds, so 12600 becomes 210. It is the offset in force now, daylight
    // time included.
    return detect(now.offsetFromUtc() / 60, name, QLocale::system().name());
}

QString RegionDetector::detect(int offset, const QString& zoneName, const QString& localeName) {
    const SystemLocale locale = SystemLocale::parse(localeName);
    if (offset == 210) return QStringLiteral("IR");
    // UTC+4:30 fits Afghanistan all year and Iran on daylight time, so the locale's country
    // decides and the zone name is not read.
    if (offset == 270) return locale.country == u"IR" ? QStringLiteral("IR") : QStringLiteral("AF");
    const QString zone = zoneName.trimmed().toLower();
    if (const auto country = countryOfZone(zone, offset)) return *country;
    const QStringList candidates = candidatesOf(offset);
    if (candidates.isEmpty()) return QStringLiteral("US");
    // The locale counts only where it agrees with the offset: at 180 "ru_RU" gives RU, while
    // "en_US" passes neither this test nor the next.
    if (locale.country && candidates.contains(*locale.country)) return *locale.country;
    // Helps when the locale's country is no candidate: at -180 "pt_PT" fails on PT, but its
    // language leads to BR.
    if (const auto country = countryOfLanguage(locale.language); country && candidates.contains(*country)) return *country;
    return QStringLiteral("US");
}

}  // namespace zarvo

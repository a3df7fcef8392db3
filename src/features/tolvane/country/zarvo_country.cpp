/*
 * Holds a fixed table of countries and derives everything else from short strings: a country code
 * leads to a table record, a picture path or a flag, and a server tag yields a code and a
 * protocol. Tag reading tries the form with a country first and the older form second; a tag can't
 * match both, since one needs two letters after the first dash and the other digits. The table and
 * the patterns are built on first use and only read afterwards.
 */
#include "features/tolvane/country/zarvo_country.h"

#include <QRegularExpression>

#include <array>

namespace zarvo {

namespace {

ZarvoCountry entry(const char* code, const char* name, const char* city, const char* landmark, bool ai) {
    // Codes are plain ASCII, while the Russian texts need UTF-8 decoding to survive.
    return ZarvoCountry{QString::fromLatin1(code), QString::fromUtf8(name), QString::fromUtf8(city),
                        QString::fromUtf8(landmark), ai};
}

const std::array<ZarvoCountry, 20>& table() {
    // A function-local static is initialised once even when threads race to it, and it outlives
    // the spans and references handed out.
    static const std::array<ZarvoCountry, 20> countries{
        entry("LV", "Латвия", "Рига", "Дом Черноголовых, Рига", true),
        entry("EE", "Эстония", "Таллин", "Старый город, Таллин", true),
        entry("LT", "Литва", "Вильнюс", "Башня Гедимина, Вильнюс", true),
        entry("FI", "Финляндия", "Хельсинки", "Кафедральный собор, Хельсинки", true),
        entry("SE", "Швеция", "Стокгольм", "Гамла стан, Стокгольм", true),
        entry("NL", "Нидерланды", "Амстердам", "Каналы Амстердама", true),
        entry("DE", "Германия", "Берлин", "Бранденбургские ворота, Берлин", true),
        entry("PL", "Польша", "Варшава", "Рыночная площадь, Варшава", true),
        entry("CZ", "Чехия", "Прага", "Карлов мост, Прага", true),
        entry("AT", "Австрия", "Вена", "Дворец Шёнбрунн, Вена", true),
        entry("CH", "Швейцария", "Цюрих", "Старый город, Цюрих", true),
        entry("FR", "Франция", "Париж", "Эйфелева башня, Париж", true),
        entry("GB", "Великобритания", "Лондон", "Биг-Бен, Лондон", true),
        entry("US", "США", "Нью-Йорк", "Статуя Свободы, Нью-Йорк", true),
        entry("TR", "Турция", "Стамбул", "Айя-София, Стамбул", true),
        entry("KZ", "Казахстан", "Астана", "Центр Астаны", true),
        entry("RU", "Россия", "", "", false),
        entry("BY", "Беларусь", "", "", false),
        entry("CN", "Китай", "", "", false),
        entry("IR", "Иран", "", "", false),
    };
    return countries;
}

// Both forms are case-sensitive and must match the whole tag (a trailing line break included).
// One pattern per thread: the tags of a large group are read on a worker.
const QRegularExpression& tagWithCountry() {
    thread_local const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral(u"Зарво-([A-Za-z]{2})-(\\d+)-(.+)")));
    return re;
}

const QRegularExpression& tagLegacy() {
    thread_local const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral(u"Зарво-(\\d+)-(.+)")));
    return re;
}

}  // namespace

QString ZarvoCountry::assetPath() const { return QStringLiteral("assets/landmarks/") + code.toLower() + QStringLiteral(".jpg"); }

QString ZarvoCountry::flagEmoji() const {
    QString flag;
    for (const QChar unit : code.toUpper()) {
        // The offset takes 'A' (65) to U+1F1E6, so "LV" becomes U+1F1F1 U+1F1FB. These lie above
        // U+FFFF, so each letter adds two UTF-16 units to the string.
        const char32_t point = char32_t(unit.unicode()) + 127397;
        flag += QString::fromUcs4(&point, 1);
    }
    return flag;
}

ZarvoCountry ZarvoCountry::byCode(const QString& code) {
    const QString upper = code.toUpper();
    for (const ZarvoCountry& country : table()) {
        if (country.code == upper) return country;
    }
    // An unlisted code still gets a usable record: "es" gives code and name "ES".
    return ZarvoCountry{upper, upper, {}, {}, false};
}

std::span<const ZarvoCountry> zarvoCountries() { return table(); }

QString countryCodeOfTag(const QString& tag, const QString& coreCountryCode) {
    if (const auto match = tagWithCountry().match(tag); match.hasMatch()) return match.captured(1).toUpper();
    // Tested before the older form, so a measured country overrides the Latvian default:
    // "Зарво-7-TCP" with "ee" gives "EE", and without it "LV".
    if (!coreCountryCode.isEmpty()) return coreCountryCode.toUpper();
    if (tagLegacy().match(tag).hasMatch()) return QStringLiteral("LV");
    return {};
}

QString protocolOfTag(const QString& tag) {
    // The last group takes the rest of the tag, dashes included: "Зарво-NL-2-A-B" gives "A-B".
    if (const auto match = tagWithCountry().match(tag); match.hasMatch()) return match.captured(3);
    if (const auto match = tagLegacy().match(tag); match.hasMatch()) return match.captured(2);
    return {};
}

// A tag of neither form has an empty protocol and so counts as not UDP.
bool isUdpProtocolTag(const QString& tag) { return protocolOfTag(tag).toUpper().startsWith(u"HY"); }

}  // namespace zarvo

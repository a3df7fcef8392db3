/*
 * Reads a list of free profiles from JSON, writes it back, and gives each entry's region test and
 * initial user override. The reading helpers throw with the key at fault, and
 * FreeProfilesModel::fromJson catches and turns the message into an error, so one bad entry
 * refuses the whole list. Writing, text and hashing build up from the small locale types to the
 * whole model.
 */
#include "features/profile/model/free_profile.h"

#include "core/model/record_hash.h"

#include <stdexcept>

namespace zarvo {

namespace {

using json = nlohmann::json;

// The reference points into the given object and is valid only as long as that is. A key that
// holds null counts as present; the caller's type check then refuses it, as with {"en": null},
// which fails as "en" not being a string.
const json& member(const json& object, const char* key) {
    if (!object.is_object()) throw std::runtime_error(std::string("expected an object holding \"") + key + "\"");
    const auto found = object.find(key);
    if (found == object.end()) throw std::runtime_error(std::string("missing \"") + key + "\"");
    return *found;
}

QString text(const json& value, const char* key) {
    if (!value.is_string()) throw std::runtime_error(std::string("\"") + key + "\" is not a string");
    return QString::fromStdString(value.get<std::string>());
}

QStringList texts(const json& value, const char* key) {
    if (!value.is_array()) throw std::runtime_error(std::string("\"") + key + "\" is not an array");
    QStringList out;
    // An item of the wrong type is reported under the key of its list: ["a", 5] in "region" gives
    // the message that "region" is not a string.
    for (const auto& item : value) out.append(text(item, key));
    return out;
}

// Both languages are required. They are read in the order written, so an empty object is reported
// as missing "en".
StringByLocale byLocale(const json& object) {
    return {text(member(object, "en"), "en"), text(member(object, "fa"), "fa")};
}

nlohmann::ordered_json textsJson(const QStringList& list) {
    // Starts as an array, so an empty list is written as [] and not as null.
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& t : list) out.push_back(t.toStdString());
    return out;
}

// "[a, b]"
QString listText(const QStringList& list) { return QLatin1Char('[') + list.join(QStringLiteral(", ")) + QLatin1Char(']'); }

ListOfStringByLocale listByLocale(const json& object) {
    return {texts(member(object, "en"), "en"), texts(member(object, "fa"), "fa")};
}

// The five fields in the initializer are required and read in this order, so the first one at
// fault decides the message.
FreeProfile entry(const json& object) {
    FreeProfile out{
        .region = texts(member(object, "region"), "region"),
        .title = byLocale(member(object, "title")),
        .sublink = text(member(object, "sublink"), "sublink"),
        .tags = listByLocale(member(object, "tags")),
        .consent = byLocale(member(object, "consent")),
    };
    // Absent and null both leave the field unset, which userOverride treats differently from an
    // empty list.
    if (const auto found = object.find("needed_features"); found != object.end() && !found->is_null())
        out.neededFeatures = texts(*found, "needed_features");
    return out;
}

}  // namespace

// An entry without regions suits every region. Otherwise the region's enum name must be in the
// list, compared with case.
bool FreeProfile::isFor(Region value) const { return region.isEmpty() || region.contains(EnumInfo<Region>::name(value)); }

UserOverride FreeProfile::userOverride(const QString& languageCode) const {
    UserOverride out{.version = 1, .name = title.in(languageCode), .isAutoUpdateDisable = false, .updateInterval = 12};
    // Without a list the three switches keep the defaults of UserOverride. With one, each is set
    // outright: ["fragment"] turns fragment on and the other two off, and an empty list turns all
    // three off.
    if (neededFeatures) {
        out.enableWarp = neededFeatures->contains(QStringLiteral("warp_over_proxies"));
        out.enablePsiphon = neededFeatures->contains(QStringLiteral("psiphon_over_proxies"));
        out.enableFragment = neededFeatures->contains(QStringLiteral("fragment"));
    }
    return out;
}

std::expected<FreeProfilesModel, QString> FreeProfilesModel::fromJson(const json& document) {
    try {
        const json& list = member(document, "profiles");
        if (!list.is_array()) throw std::runtime_error("\"profiles\" is not an array");
        FreeProfilesModel out;
        out.profiles.reserve(list.size());
        for (const auto& item : list) out.profiles.push_back(entry(item));
        // Reached only when every entry was read; a throw midway discards those already collected.
        return out;
    } catch (const std::exception& e) {
        return std::unexpected(QString::fromUtf8(e.what()));
    }
}

std::expected<std::vector<FreeProfile>, QString> parseFreeProfiles(const json& document) {
    auto model = FreeProfilesModel::fromJson(document);
    if (!model) return std::unexpected(model.error());
    // A member of model is not moved implicitly on return, so without the move the whole vector
    // would be copied.
    return std::move(model->profiles);
}

nlohmann::ordered_json StringByLocale::toJson() const {
    // The JSON library takes a list made only of pairs that begin with a string as an object, so
    // this gives an object with "en" before "fa".
    return {{"en", en.toStdString()}, {"fa", fa.toStdString()}};
}

QString StringByLocale::toString() const {
    return QStringLiteral("StringByLocale(en: ") + en + QStringLiteral(", fa: ") + fa + QLatin1Char(')');
}

nlohmann::ordered_json ListOfStringByLocale::toJson() const { return {{"en", textsJson(en)}, {"fa", textsJson(fa)}}; }

QString ListOfStringByLocale::toString() const {
    return QStringLiteral("ListOfStringByLocale(en: ") + listText(en) + QStringLiteral(", fa: ") + listText(fa) +
           QLatin1Char(')');
}

nlohmann::ordered_json FreeProfile::toJson() const {
    nlohmann::ordered_json out;
    out["region"] = textsJson(region);
    out["title"] = title.toJson();
    out["sublink"] = sublink.toStdString();
    out["tags"] = tags.toJson();
    out["consent"] = consent.toJson();
    // Written as null when unset, which entry reads back as unset, so no list and an empty list
    // stay distinct through a round trip.
    out["needed_features"] = neededFeatures ? textsJson(*neededFeatures) : nlohmann::ordered_json(nullptr);
    return out;
}

QString FreeProfile::toString() const {
    return QStringLiteral("FreeProfile(region: ") + listText(region) + QStringLiteral(", title: ") + title.toString() +
           QStringLiteral(", sublink: ") + sublink + QStringLiteral(", tags: ") + tags.toString() +
           QStringLiteral(", consent: ") + consent.toString() + QStringLiteral(", neededFeatures: ") +
           (neededFeatures ? listText(*neededFeatures) : QStringLiteral("null")) + QLatin1Char(')');
}

nlohmann::ordered_json FreeProfilesModel::toJson() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& p : profiles) list.push_back(p.toJson());
    return {{"profiles", std::move(list)}};
}

QString FreeProfilesModel::toString() const {
    QStringList entries;
    for (const auto& p : profiles) entries << p.toString();
    return QStringLiteral("FreeProfilesModel(profiles: ") + listText(entries) + QLatin1Char(')');
}

size_t qHash(const StringByLocale& v, size_t seed) { return hashCombine(seed, hashFields(v.en, v.fa)); }

size_t qHash(const ListOfStringByLocale& v, size_t seed) { return hashCombine(seed, hashFields(v.en, v.fa)); }

size_t qHash(const FreeProfile& v, size_t seed) {
    return hashCombine(seed, hashFields(v.region, v.title, v.sublink, v.tags, v.consent, v.neededFeatures));
}

size_t qHash(const FreeProfilesModel& v, size_t seed) {
    // The entries are folded in list order onto a fixed start, so an empty list has a hash too;
    // the caller's seed is mixed in once at the end.
    std::size_t h = 0x70726f;
    for (const auto& p : v.profiles) h = hashCombine(h, qHash(p));
    return hashCombine(seed, h);
}

// Returns copies in their original order and leaves the input as it is; entries that name no
// region are kept for any region.
std::vector<FreeProfile> filterByRegion(const std::vector<FreeProfile>& profiles, Region region) {
    std::vector<FreeProfile> out;
    for (const auto& p : profiles)
        if (p.isFor(region)) out.push_back(p);
    return out;
}

}  // namespace zarvo

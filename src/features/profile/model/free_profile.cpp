#include "features/profile/model/free_profile.h"

#include <stdexcept>

namespace zarvo {

namespace {

using json = nlohmann::json;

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
    for (const auto& item : value) out.append(text(item, key));
    return out;
}

StringByLocale byLocale(const json& object) {
    return {text(member(object, "en"), "en"), text(member(object, "fa"), "fa")};
}

ListOfStringByLocale listByLocale(const json& object) {
    return {texts(member(object, "en"), "en"), texts(member(object, "fa"), "fa")};
}

FreeProfile entry(const json& object) {
    FreeProfile out{
        .region = texts(member(object, "region"), "region"),
        .title = byLocale(member(object, "title")),
        .sublink = text(member(object, "sublink"), "sublink"),
        .tags = listByLocale(member(object, "tags")),
        .consent = byLocale(member(object, "consent")),
    };
    if (const auto found = object.find("needed_features"); found != object.end() && !found->is_null())
        out.neededFeatures = texts(*found, "needed_features");
    return out;
}

}  // namespace

bool FreeProfile::isFor(Region value) const { return region.isEmpty() || region.contains(EnumInfo<Region>::name(value)); }

UserOverride FreeProfile::userOverride(const QString& languageCode) const {
    UserOverride out{.version = 1, .name = title.in(languageCode), .isAutoUpdateDisable = false, .updateInterval = 12};
    if (neededFeatures) {
        out.enableWarp = neededFeatures->contains(QStringLiteral("warp_over_proxies"));
        out.enablePsiphon = neededFeatures->contains(QStringLiteral("psiphon_over_proxies"));
        out.enableFragment = neededFeatures->contains(QStringLiteral("fragment"));
    }
    return out;
}

std::expected<std::vector<FreeProfile>, QString> parseFreeProfiles(const json& document) {
    try {
        const json& list = member(document, "profiles");
        if (!list.is_array()) throw std::runtime_error("\"profiles\" is not an array");
        std::vector<FreeProfile> out;
        out.reserve(list.size());
        for (const auto& item : list) out.push_back(entry(item));
        return out;
    } catch (const std::exception& e) {
        return std::unexpected(QString::fromUtf8(e.what()));
    }
}

std::vector<FreeProfile> filterByRegion(const std::vector<FreeProfile>& profiles, Region region) {
    std::vector<FreeProfile> out;
    for (const auto& p : profiles)
        if (p.isFor(region)) out.push_back(p);
    return out;
}

}  // namespace zarvo

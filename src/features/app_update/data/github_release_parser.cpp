/*
 * Converts one release object of the release API into a RemoteVersionEntity. Each value passes
 * through helpers that check presence and type and throw with the field's name, so either a
 * complete entity comes back or none. Version, build number and flavour are all cut from the one
 * tag text, in an order that matters.
 */
#include "features/app_update/data/github_release_parser.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace zarvo {

namespace {

// The result refers into `release`, so it is valid only as long as that object lives and stays
// unchanged.
const nlohmann::json& field(const nlohmann::json& release, const char* name) {
    if (!release.is_object()) throw std::runtime_error("a release is not an object");
    const auto it = release.find(name);
    if (it == release.end()) throw std::runtime_error(std::string("the release has no \"") + name + "\"");
    return *it;
}

QString textField(const nlohmann::json& release, const char* name) {
    const nlohmann::json& value = field(release, name);
    // A JSON null is no string either, so a field that is present but null throws here.
    if (!value.is_string()) throw std::runtime_error(std::string("the release's \"") + name + "\" is not a text");
    return QString::fromStdString(value.get<std::string>());
}

}  // namespace

RemoteVersionEntity GithubReleaseParser::parse(const nlohmann::json& release) {
    RemoteVersionEntity out;
    out.releaseTag = textField(release, "tag_name");
    QString tag = out.releaseTag;
    if (tag.startsWith(QLatin1Char('v'))) tag.remove(0, 1);
    // Cutting at "-" comes before the split at "+", so "v2.5.7-beta.1+45" gives version "2.5.7"
    // and an empty build number.
    tag = tag.section(QLatin1Char('-'), 0, 0);
    const QStringList parts = tag.split(QLatin1Char('+'));
    // value() yields an empty text for a missing part, so a tag without "+" needs no check of its
    // own.
    QString version = parts.value(0);
    QString build = parts.value(1);
    out.flavor = Environment::prod;
    // "v2.5.7.dev+120" ends as version "2.5.7", build "120", flavour dev; "v2.5.7+120.dev" gives
    // the same. The loop stops at the first suffix found, so only one is removed.
    for (const Environment flavor : {Environment::prod, Environment::dev}) {
        const QString suffix = QLatin1Char('.') + environmentName(flavor);
        if (version.endsWith(suffix)) {
            version.chop(suffix.size());
            out.flavor = flavor;
            break;
        }
        if (build.endsWith(suffix)) {
            build.chop(suffix.size());
            out.flavor = flavor;
            break;
        }
    }
    out.version = version;
    out.buildNumber = build;

    const nlohmann::json& preRelease = field(release, "prerelease");
    if (!preRelease.is_boolean()) throw std::runtime_error("the release's \"prerelease\" is not a truth value");
    out.preRelease = preRelease.get<bool>();
    const QString published = textField(release, "published_at");
    out.publishedAt = QDateTime::fromString(published, Qt::ISODateWithMs);
    if (!out.publishedAt.isValid()) throw std::runtime_error("the release's \"published_at\" is not a date");
    out.url = textField(release, "html_url");
    return out;
}

}  // namespace zarvo

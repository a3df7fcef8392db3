#include "features/profile/data/profile_mapping.h"

#include "utils/json_depth.h"

namespace zarvo {

namespace {

std::expected<std::optional<ProfileHeaders>, QString> readHeaders(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const std::string bytes = text->toStdString();
    if (jsonNestsDeeperThan(bytes))
        return std::unexpected(QStringLiteral("populated headers ") + QString::fromStdString(jsonTooDeepText()));
    auto parsed = nlohmann::ordered_json::parse(bytes, nullptr, false);
    if (parsed.is_discarded()) return std::unexpected(QStringLiteral("populated headers are not valid JSON"));
    if (!parsed.is_object()) return std::unexpected(QStringLiteral("populated headers are not a JSON object"));
    return std::optional<ProfileHeaders>(std::move(parsed));
}

std::optional<QString> headersText(const std::optional<ProfileHeaders>& headers) {
    if (!headers) return std::nullopt;
    return QString::fromStdString(headers->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::optional<QString> overrideText(const std::optional<UserOverride>& o) {
    if (!o) return std::nullopt;
    return o->toStr();
}

// The columns that a remote profile writes both on insert and on update.
void writeRemoteColumns(db::ProfileEntriesCompanion& c, const RemoteProfileEntity& p) {
    c.updateInterval = p.options ? std::optional<db::Duration>(p.options->updateInterval) : std::nullopt;
    const auto& s = p.subInfo;
    c.upload = s ? std::optional<qint64>(s->upload) : std::nullopt;
    c.download = s ? std::optional<qint64>(s->download) : std::nullopt;
    c.total = s ? std::optional<qint64>(s->total) : std::nullopt;
    c.expire = s ? std::optional<QDateTime>(s->expire) : std::nullopt;
    c.webPageUrl = s ? s->webPageUrl : std::nullopt;
    c.supportUrl = s ? s->supportUrl : std::nullopt;
}

}  // namespace

std::expected<ProfileEntity, QString> toEntity(const db::ProfileEntry& row) {
    auto headers = readHeaders(row.populatedHeaders);
    if (!headers) return std::unexpected(headers.error());
    auto userOverride = UserOverride::fromStr(row.userOverride);
    if (!userOverride) return std::unexpected(userOverride.error());

    if (row.type == ProfileType::local) {
        return ProfileEntity::local({row.id, row.active, row.name, row.lastUpdate, std::move(*headers), std::move(*userOverride)});
    }
    if (!row.url) return std::unexpected(QStringLiteral("remote profile [") + row.id + QStringLiteral("] has no url"));
    std::optional<ProfileOptions> options;
    if (row.updateInterval) options = ProfileOptions{*row.updateInterval};
    std::optional<SubscriptionInfo> subInfo;
    if (row.upload && row.download && row.total && row.expire)
        subInfo = SubscriptionInfo{*row.upload, *row.download, *row.total, *row.expire, row.webPageUrl, row.supportUrl};
    return ProfileEntity::remote({row.id, row.active, row.name, *row.url, row.lastUpdate, std::move(options),
                                  std::move(subInfo), std::move(*headers), std::move(*userOverride)});
}

std::expected<std::vector<ProfileEntity>, QString> toEntities(const std::vector<db::ProfileEntry>& rows) {
    std::vector<ProfileEntity> out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
        auto entity = toEntity(row);
        if (!entity) return std::unexpected(entity.error());
        out.push_back(std::move(*entity));
    }
    return out;
}

db::ProfileEntriesCompanion toInsertEntry(const ProfileEntity& profile) {
    auto c = db::ProfileEntriesCompanion::insert(profile.id(), profile.type(), profile.active(), profile.name(),
                                                 profile.lastUpdate());
    if (const auto* remote = profile.asRemote()) {
        c.url = std::optional<QString>(remote->url);
        writeRemoteColumns(c, *remote);
    }
    c.populatedHeaders = headersText(profile.populatedHeaders());
    c.userOverride = overrideText(profile.userOverride());
    return c;
}

db::ProfileEntriesCompanion toUpdateEntry(const ProfileEntity& profile) {
    db::ProfileEntriesCompanion c;
    c.name = profile.name();
    c.lastUpdate = profile.lastUpdate();
    if (const auto* remote = profile.asRemote()) writeRemoteColumns(c, *remote);
    c.populatedHeaders = headersText(profile.populatedHeaders());
    c.userOverride = overrideText(profile.userOverride());
    return c;
}

}  // namespace zarvo

/*
 * Compares, hashes, copies and prints the two kinds of profile record that a ProfileEntity holds
 * behind a shared pointer to const. Records are not altered in place: copyWith builds a new one,
 * while sharing points many profiles into one block. Equality and hashing both treat the headers
 * through the deep JSON functions, so that equal profiles get equal hashes. The helpers at the top
 * supply the header comparison and the text forms that toString joins together.
 */
#include "features/profile/model/profile_entity.h"

#include "utils/background_release.h"
#include "utils/uri_utils.h"

#include "core/db/column_value.h"
#include "core/model/overloaded.h"
#include "core/model/record_hash.h"
#include "singbox/model/read_only_json_map.h"

namespace zarvo {

namespace {

// Two absent header sets are equal, while an absent one differs from a present but empty object.
// Past the first check both sides are in the same state, so testing a alone is enough before both
// are dereferenced.
bool sameHeaders(const std::optional<ProfileHeaders>& a, const std::optional<ProfileHeaders>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || jsonDeepEquals(*a, *b);
}

// The text of a JSON value in log lines: maps as "{key: value}", lists as "[a, b]".
QString jsonText(const nlohmann::ordered_json& v) {
    if (v.is_object()) {
        QStringList parts;
        for (const auto& [key, value] : v.items()) parts << QString::fromStdString(key) + QStringLiteral(": ") + jsonText(value);
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    if (v.is_array()) {
        QStringList parts;
        for (const auto& value : v) parts << jsonText(value);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    // Strings are taken out before dump(), which would put quotes around them; numbers, booleans
    // and null go through it. An object holding a list of the string x and the number 1 under the
    // key k thus prints as {k: [x, 1]}.
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    return QString::fromStdString(v.dump());
}

QString headersText(const std::optional<ProfileHeaders>& h) { return h ? jsonText(*h) : QStringLiteral("null"); }

template <class T>
QString recordText(const std::optional<T>& v) {
    return v ? v->toString() : QStringLiteral("null");
}

}  // namespace

QString ProfileOptions::toString() const {
    return QStringLiteral("ProfileOptions(updateInterval: ") + db::durationText(updateInterval) + QLatin1Char(')');
}

// Written out rather than defaulted because ordered_json compares objects entry by entry in
// sequence, so the same headers in another order would count as different. A field added to the
// struct has to be added here and in qHash by hand.
bool RemoteProfileEntity::operator==(const RemoteProfileEntity& o) const {
    return id == o.id && active == o.active && name == o.name && url == o.url && lastUpdate == o.lastUpdate &&
           options == o.options && subInfo == o.subInfo && sameHeaders(populatedHeaders, o.populatedHeaders) &&
           userOverride == o.userOverride;
}

bool LocalProfileEntity::operator==(const LocalProfileEntity& o) const {
    return id == o.id && active == o.active && name == o.name && lastUpdate == o.lastUpdate &&
           sameHeaders(populatedHeaders, o.populatedHeaders) && userOverride == o.userOverride;
}

std::vector<ProfileEntity> ProfileEntity::sharing(std::vector<Record> records) {
    const auto block = shareReleasedInBackground(std::move(records));
    std::vector<ProfileEntity> out;
    out.reserve(block->size());
    // The aliasing constructor of shared_ptr makes each profile point at its own record while
    // owning a share of the whole block. One surviving profile therefore keeps all the records of
    // the block alive.
    for (const Record& record : *block) out.push_back(ProfileEntity(std::shared_ptr<const Record>(block, &record)));
    return out;
}

ProfileEntity ProfileEntity::copyWith(const ProfileChanges& changes) const {
    // The lambda takes the held record by value, so the edits touch a private copy and the kind
    // stays the same. For the headers and the override, one dereference yields the inner optional:
    // an outer value holding nullopt clears the member, an empty outer one skips it.
    return std::visit(
        [&](auto copy) -> ProfileEntity {
            if (changes.name) copy.name = *changes.name;
            if (changes.lastUpdate) copy.lastUpdate = *changes.lastUpdate;
            if (changes.populatedHeaders) copy.populatedHeaders = *changes.populatedHeaders;
            if (changes.userOverride) copy.userOverride = *changes.userOverride;
            return ProfileEntity(std::move(copy));
        },
        *_value);
}

QString ProfileEntity::toString() const {
    if (const auto* r = asRemote()) {
        // The address passes through redactForLog because this text is meant for logs; keep that
        // call when changing the format.
        return QStringLiteral("ProfileEntity.remote(id: ") + r->id + QStringLiteral(", active: ") + db::valueText(r->active) +
               QStringLiteral(", name: ") + r->name + QStringLiteral(", url: ") + UriUtils::redactForLog(r->url) + QStringLiteral(", lastUpdate: ") +
               db::valueText(r->lastUpdate) + QStringLiteral(", options: ") + recordText(r->options) +
               QStringLiteral(", subInfo: ") + recordText(r->subInfo) + QStringLiteral(", populatedHeaders: ") +
               headersText(r->populatedHeaders) + QStringLiteral(", userOverride: ") + recordText(r->userOverride) +
               QLatin1Char(')');
    }
    // The variant has only two alternatives, so a record that is not remote gives a non-null
    // pointer here.
    const auto& l = *asLocal();
    return QStringLiteral("ProfileEntity.local(id: ") + l.id + QStringLiteral(", active: ") + db::valueText(l.active) +
           QStringLiteral(", name: ") + l.name + QStringLiteral(", lastUpdate: ") + db::valueText(l.lastUpdate) +
           QStringLiteral(", populatedHeaders: ") + headersText(l.populatedHeaders) + QStringLiteral(", userOverride: ") +
           recordText(l.userOverride) + QLatin1Char(')');
}

size_t qHash(const ProfileOptions& options, size_t seed) { return hashCombine(seed, hashOf(options.updateInterval)); }

size_t qHash(const ProfileEntity& profile, size_t seed) {
    const auto headers = [](const std::optional<ProfileHeaders>& h) -> std::size_t {
        return h ? hashCombine(1, jsonDeepHash(*h)) : 0;
    };
    return hashCombine(seed, profile.visit(Overloaded{
                                 [&](const RemoteProfileEntity& p) {
                                     // The leading 0, against 1 for a local profile, feeds the
                                     // kind into the hash, as equality also tells the kinds apart.
                                     return hashFields(0, p.id, p.active, p.name, p.url, p.lastUpdate, p.options,
                                                       p.subInfo, headers(p.populatedHeaders), p.userOverride);
                                 },
                                 [&](const LocalProfileEntity& p) {
                                     return hashFields(1, p.id, p.active, p.name, p.lastUpdate,
                                                       headers(p.populatedHeaders), p.userOverride);
                                 },
                             }));
}

}  // namespace zarvo

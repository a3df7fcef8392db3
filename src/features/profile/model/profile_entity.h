#pragma once

#include "core/db/date_time_codec.h"
#include "core/db/profile_type.h"
#include "features/profile/model/subscription_info.h"
#include "features/profile/model/user_override.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace zarvo {

// A profile's validated subscription headers: a JSON object, keys in the order received.
using ProfileHeaders = nlohmann::ordered_json;

// How often a remote profile is downloaded again.
struct ProfileOptions {
    db::Duration updateInterval{};

    bool operator==(const ProfileOptions&) const = default;
    // "ProfileOptions(updateInterval: 6:00:00.000000)"
    QString toString() const;
};

size_t qHash(const ProfileOptions& options, size_t seed = 0);

struct RemoteProfileEntity {
    QString id;
    bool active = false;
    QString name;
    QString url;
    QDateTime lastUpdate;
    std::optional<ProfileOptions> options{};
    std::optional<SubscriptionInfo> subInfo{};
    std::optional<ProfileHeaders> populatedHeaders{};
    std::optional<UserOverride> userOverride{};

    bool operator==(const RemoteProfileEntity& o) const;
};

struct LocalProfileEntity {
    QString id;
    bool active = false;
    QString name;
    QDateTime lastUpdate;
    std::optional<ProfileHeaders> populatedHeaders{};
    std::optional<UserOverride> userOverride{};

    bool operator==(const LocalProfileEntity& o) const;
};

// Changes to the members that both kinds of profile have; a member left empty keeps its value,
// and for the optional members an inner empty value clears them.
struct ProfileChanges {
    std::optional<QString> name{};
    std::optional<QDateTime> lastUpdate{};
    std::optional<std::optional<ProfileHeaders>> populatedHeaders{};
    std::optional<std::optional<UserOverride>> userOverride{};
};

// A connection profile: remote (downloaded from a subscription address) or local.
//
// A profile never changes once made, so its copies share one record: lists of thousands of
// profiles are handed from the database's thread to the state holders, the views and their
// models without copying the parsed headers and overrides of every row.
class ProfileEntity {
public:
    using Record = std::variant<RemoteProfileEntity, LocalProfileEntity>;

    ProfileEntity(RemoteProfileEntity remote) : _value(std::make_shared<const Record>(std::move(remote))) {}
    ProfileEntity(LocalProfileEntity local) : _value(std::make_shared<const Record>(std::move(local))) {}
    // A move copies too: a profile moved from stays whole.
    ProfileEntity(const ProfileEntity&) noexcept = default;
    ProfileEntity& operator=(const ProfileEntity&) noexcept = default;

    static ProfileEntity remote(RemoteProfileEntity value) { return ProfileEntity(std::move(value)); }
    static ProfileEntity local(LocalProfileEntity value) { return ProfileEntity(std::move(value)); }
    // Profiles over one block of `records` that they hold together: when the last of them goes,
    // on whichever thread, the block is freed on a worker and the heap trimmed after it, so that
    // letting go of a long list costs the event loop nothing.
    static std::vector<ProfileEntity> sharing(std::vector<Record> records);

    bool isRemote() const { return std::holds_alternative<RemoteProfileEntity>(*_value); }
    bool isLocal() const { return !isRemote(); }
    ProfileType type() const { return isRemote() ? ProfileType::remote : ProfileType::local; }
    const RemoteProfileEntity* asRemote() const { return std::get_if<RemoteProfileEntity>(_value.get()); }
    const LocalProfileEntity* asLocal() const { return std::get_if<LocalProfileEntity>(_value.get()); }

    const QString& id() const { return std::visit([](const auto& p) -> const QString& { return p.id; }, *_value); }
    bool active() const { return std::visit([](const auto& p) { return p.active; }, *_value); }
    const QString& name() const { return std::visit([](const auto& p) -> const QString& { return p.name; }, *_value); }
    const QDateTime& lastUpdate() const { return std::visit([](const auto& p) -> const QDateTime& { return p.lastUpdate; }, *_value); }
    const std::optional<ProfileHeaders>& populatedHeaders() const {
        return std::visit([](const auto& p) -> const std::optional<ProfileHeaders>& { return p.populatedHeaders; }, *_value);
    }
    const std::optional<UserOverride>& userOverride() const {
        return std::visit([](const auto& p) -> const std::optional<UserOverride>& { return p.userOverride; }, *_value);
    }

ProfileEntity copyWith(const ProfileChanges& changes) const;

    // The override text this profile adds to the core's option document, made anew from its
    // headers and its user override at each call (see ProfileParser::profileOverride).
    QString profileOverride() const;

    template <class F>
    decltype(auto) visit(F&& f) const {
        return std::visit(std::forward<F>(f), *_value);
    }

    // A remote and a local profile are never equal.
    bool operator==(const ProfileEntity& o) const { return _value == o._value || *_value == *o._value; }
    // "ProfileEntity.remote(id: …, active: …, …)"
    QString toString() const;

private:
    explicit ProfileEntity(std::shared_ptr<const Record> value) : _value(std::move(value)) {}

    std::shared_ptr<const Record> _value;
};

// Over the kind and every field, as equality (the headers by content, whatever their order).
size_t qHash(const ProfileEntity& profile, size_t seed = 0);

}  // namespace zarvo

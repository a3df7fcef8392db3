#pragma once

#include "core/http_client/cancel_token.h"
#include "core/state/container.h"
#include "features/profile/model/profile_entity.h"
#include "features/profile/model/profile_result.h"
#include "features/profile/model/profiles_sort.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace zarvo {

// The one way the rest of the app reads and changes profiles. New content is downloaded or taken
// from text, parsed, validated by the core together with the user's options and the profile's own
// override, and only then stored; the file the core writes while validating is the one the
// connection starts the core with. Every operation yields a ProfileFailure or its value; an error
// that the core service raises instead of answering comes back as the unexpected failure carrying
// that error.
class ProfileRepository {
public:
    template <class T>
    using Listener = std::function<void(const ProfileResult<T>&)>;

    virtual ~ProfileRepository() = default;

    // Creates the profile folder when it is missing.
    virtual QCoro::Task<ProfileResult<void>> init() = 0;
    virtual QCoro::Task<ProfileResult<std::optional<ProfileEntity>>> getById(QString id) = 0;
    // The active profile or none, at once and after every change.
    virtual state::Subscription watchActiveProfile(Listener<std::optional<ProfileEntity>> listener) = 0;
    // Every profile: the active one, then the usable ones, then the used-up or expired ones, each
    // group ordered by `sort` in direction `mode`; soon after subscribing (not during the call) and
    // after every change.
    virtual state::Subscription watchAll(Listener<std::vector<ProfileEntity>> listener,
                                         ProfilesSort sort = ProfilesSort::lastUpdate,
                                         SortMode mode = SortMode::ascending) = 0;
    // The text of the profile's file.
    virtual QCoro::Task<ProfileResult<QString>> getRawConfig(QString id) = 0;
    // The full configuration that the core makes of the profile's file.
    virtual QCoro::Task<ProfileResult<QString>> generateConfig(QString id) = 0;
    // Downloads the subscription again when a stored profile has this URL; otherwise adds it as a
    // new profile, which becomes the only active one.
    virtual QCoro::Task<ProfileResult<void>> upsertRemote(QString url, std::optional<UserOverride> userOverride = std::nullopt,
                                                          std::optional<CancelToken> cancelToken = std::nullopt) = 0;
    // Adds pasted or imported content as a new, active local profile. Any failure comes back as
    // the unexpected failure wrapping it.
    virtual QCoro::Task<ProfileResult<void>> addLocal(QString content) = 0;
    // Stores edited content and the given user override for a stored profile, without downloading.
    // A profile that is gone (or changed kind) is ProfileFailure::notFound.
    virtual QCoro::Task<ProfileResult<void>> offlineUpdate(ProfileEntity profile, QString content) = 0;
    // Sends the options merged with the override text to the core, then has the core check the
    // content at `tempPath`; on success the core has written the profile's file at `path`.
    virtual QCoro::Task<ProfileResult<void>> validateConfig(QString path, QString tempPath, QString overrideText) = 0;
    // Deletes the row and the profile's file; when `active`, the earliest stored remaining profile
    // becomes active.
    virtual QCoro::Task<ProfileResult<void>> deleteById(QString id, bool active) = 0;
    // Makes the profile the only active one; an unknown id changes nothing.
    virtual QCoro::Task<ProfileResult<void>> setAsActive(QString id) = 0;
};

}  // namespace zarvo

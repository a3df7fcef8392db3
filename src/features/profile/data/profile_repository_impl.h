/*
 * Declares the repository that reads, watches, adds, updates, activates and deletes profiles,
 * working through collaborators handed over together in one Deps value. Its operations are
 * coroutines whose outcome arrives as a ProfileResult once awaited, while the two watch calls are
 * plain functions that give back a subscription. Adding local content and updating offline each
 * have a private coroutine for their steps.
 */
#pragma once

#include "core/logger/logger.h"
#include "features/profile/data/profile_core.h"
#include "features/profile/data/profile_data_source.h"
#include "features/profile/data/keyed_turns.h"
#include "features/profile/data/profile_files.h"
#include "features/profile/data/profile_parser.h"
#include "features/profile/data/profile_repository.h"

#include <functional>
#include <memory>

namespace zarvo {

// A forward declaration is enough because this header only holds the type through a shared_ptr;
// code that calls into it needs the full definition.
class ConfigOptionRepository;

// shared_from_this() works only while a shared_ptr owns the object; on a stack instance it throws
// std::bad_weak_ptr.
class ProfileRepositoryImpl final : public ProfileRepository,
                                    public std::enable_shared_from_this<ProfileRepositoryImpl>,
                                    private log::InfraLogger<ProfileRepositoryImpl> {
public:
    // New profile ids: version-4 UUIDs in their 36-character form unless replaced (tests).
    using IdSource = std::function<QString()>;

    // What the repository is given when it is made (its provider fills it in).
    struct Deps {
        std::shared_ptr<ProfileDataSource> dataSource;
        ProfilePathResolver paths;
        std::shared_ptr<ProfileCore> core;
        std::shared_ptr<const ConfigOptionRepository> options;
        std::shared_ptr<ProfileParser> parser;
        IdSource newId{};
    };

    explicit ProfileRepositoryImpl(Deps deps);

    QCoro::Task<ProfileResult<void>> init() override;
    // The id is taken by value so that the coroutine frame owns it; a reference could dangle after
    // a suspension.
    QCoro::Task<ProfileResult<std::optional<ProfileEntity>>> getById(QString id) override;
    state::Subscription watchActiveProfile(Listener<std::optional<ProfileEntity>> listener) override;
    // Default arguments follow the static type: a call through ProfileRepository uses the defaults
    // declared there, not these.
    state::Subscription watchAll(Listener<std::vector<ProfileEntity>> listener, ProfilesSort sort = ProfilesSort::lastUpdate,
                                 SortMode mode = SortMode::ascending) override;
    QCoro::Task<ProfileResult<QString>> getRawConfig(QString id) override;
    QCoro::Task<ProfileResult<QString>> generateConfig(QString id) override;
    QCoro::Task<ProfileResult<void>> upsertRemote(QString url, std::optional<UserOverride> userOverride = std::nullopt,
                                                  std::optional<CancelToken> cancelToken = std::nullopt) override;
    QCoro::Task<ProfileResult<void>> addLocal(QString content) override;
    QCoro::Task<ProfileResult<void>> offlineUpdate(ProfileEntity profile, QString content) override;
    QCoro::Task<ProfileResult<void>> validateConfig(QString path, QString tempPath, QString overrideText) override;
    QCoro::Task<ProfileResult<void>> deleteById(QString id, bool active) override;
    QCoro::Task<ProfileResult<void>> setAsActive(QString id) override;

    // The reference is valid only as long as this repository lives.
    const ProfileFiles& files() const { return _files; }

private:
    // Validates the row's content together with its override text.
    QCoro::Task<ProfileResult<void>> validateRow(QString id, db::ProfileEntriesCompanion row);
    QCoro::Task<ProfileResult<void>> addLocalSteps(QString id, QString content);
    QCoro::Task<ProfileResult<void>> offlineUpdateSteps(ProfileEntity stored, std::optional<UserOverride> userOverride,
                                                        QString content);
    // Not a coroutine, so a reference parameter is fine here. The nested types keep an error
    // distinct from an empty optional.
    ProfileResult<std::optional<ProfileEntity>> readById(const QString& id);

    std::shared_ptr<ProfileDataSource> _dataSource;
    ProfileFiles _files;
    std::shared_ptr<ProfileCore> _core;
    std::shared_ptr<const ConfigOptionRepository> _options;
    std::shared_ptr<ProfileParser> _parser;
    IdSource _newId;
    // The addresses being downloaded, one download each at a time.
    KeyedTurns _downloads;
};

}  // namespace zarvo

/*
 * Takes each new or edited profile through the same stages: the parser makes a row, the core
 * validates the temporary file and writes the final one, and only then is the row stored. Local
 * adds and offline edits run their stages in a separate steps coroutine, so the caller can remove
 * the temporary file whichever stage ended it; downloads collect their result for the same
 * purpose. Errors of the lower layers leave as ProfileFailure values.
 */
#include "features/profile/data/profile_repository_impl.h"

#include "features/profile/data/profile_mapping.h"
#include "features/settings/data/config_option_repository.h"
#include "utils/background_release.h"
#include "utils/off_main_thread.h"

#include <QUuid>

namespace zarvo {

namespace {

// The unexpected failure that wraps an error of a lower layer, ready to be returned.
template <class E>
std::unexpected<ProfileFailure> failWith(const E& error) {
    return std::unexpected(ProfileFailure::unexpected(error));
}

// A refusal of the core is an invalid configuration; an error raised instead of an answer is
// unexpected and carries that error.
ProfileFailure fromCore(const CoreError<QString>& error) {
    // An error is either raised or a failure: once asRaised gives null, the code relies on
    // asFailure holding the message.
    if (const auto* raised = error.asRaised()) return ProfileFailure::unexpected(*raised);
    return ProfileFailure::invalidConfig(*error.asFailure());
}

// The temporary copy of the content, removed on a worker: deleting the file of a large
// subscription takes longer than a frame.
QCoro::Task<> removeTempOffMainThread(ProfileFiles files, QString id) {
    // The closure owns its copies, so the worker touches nothing that belongs to the calling
    // coroutine.
    auto removing = onWorkerThread([files = std::move(files), id = std::move(id)] { return files.removeTemp(id); });
    (void)co_await removing;
}

}  // namespace

ProfileRepositoryImpl::ProfileRepositoryImpl(Deps deps)
    : _dataSource(std::move(deps.dataSource)),
      _files(std::move(deps.paths)),
      _core(std::move(deps.core)),
      _options(std::move(deps.options)),
      _parser(std::move(deps.parser)),
      _newId(std::move(deps.newId)) {
    // A UUID without braces consists of hex digits and hyphens, so it passes the path resolver's
    // name check.
    if (!_newId) _newId = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
}

QCoro::Task<ProfileResult<void>> ProfileRepositoryImpl::init() {
    auto done = _files.ensureDirectory();
    if (!done) co_return failWith(done.error());
    // What a killed add or update left behind; a file that stays is only scratch.
    if (auto cleared = _files.removeLeftovers(); !cleared)
        logger().warning(QStringLiteral("leftover profile files remain"), cleared.error());
    co_return ProfileResult<void>{};
}

// Has three outcomes: a failure when the query or the mapping fails, a success holding an empty
// optional for an unknown id, and a success holding the entity. Callers must test both layers
// before they dereference.
ProfileResult<std::optional<ProfileEntity>> ProfileRepositoryImpl::readById(const QString& id) {
    auto row = _dataSource->getById(id);
    if (!row) return failWith(row.error());
    if (!*row) return std::optional<ProfileEntity>();
    auto entity = toEntity(**row);
    if (!entity) return failWith(entity.error());
    return std::optional<ProfileEntity>(std::move(*entity));
}

QCoro::Task<ProfileResult<std::optional<ProfileEntity>>> ProfileRepositoryImpl::getById(QString id) {
    co_return readById(id);
}

state::Subscription ProfileRepositoryImpl::watchActiveProfile(Listener<std::optional<ProfileEntity>> listener) {
    const log::Logger log = logger();
    // Captures the listener and a logger but not this, so the callback does not depend on the
    // repository still existing.
    return _dataSource->watchActiveProfile([listener = std::move(listener), log](const auto& row) {
        // Filled only when the query or the mapping failed; both branches that deliver a value
        // return before it is reported.
        QString error;
        if (!row) {
            error = row.error().toString();
        } else if (!*row) {
            listener(std::optional<ProfileEntity>());
            return;
        } else if (auto entity = toEntity(**row)) {
            listener(std::optional<ProfileEntity>(std::move(*entity)));
            return;
        } else {
            error = entity.error();
        }
        log.error(QStringLiteral("error watching active profile"), error);
        listener(failWith(error));
    });
}

state::Subscription ProfileRepositoryImpl::watchAll(Listener<std::vector<ProfileEntity>> listener, ProfilesSort sort,
                                                    SortMode mode) {
    return _dataSource->watchAllProfiles(sort, mode, [listener = std::move(listener)](const auto& profiles) {
        // Errors come in two layers, one around the delivery and one inside it. The listener gets
        // either as the unexpected failure.
        if (!profiles) {
            listener(failWith(profiles.error()));
            return;
        }
        if (!*profiles) {
            listener(failWith(profiles->error()));
            return;
        }
        listener(**profiles);
    });
}

QCoro::Task<ProfileResult<QString>> ProfileRepositoryImpl::getRawConfig(QString id) {
    auto text = _files.readProfile(id);
    if (!text) co_return failWith(text.error());
    co_return std::move(*text);
}

QCoro::Task<ProfileResult<QString>> ProfileRepositoryImpl::generateConfig(QString id) {
    // The coroutine frame holds only a raw this pointer, so this reference keeps the object alive
    // while the call is suspended. It requires the repository to be owned by a shared_ptr.
    auto self = shared_from_this();
    const auto path = _files.paths().file(id);
    if (!path) co_return failWith(path.error());
    auto core = _core;
    auto generation = core->generateFullConfigByPath(*path);
    auto generated = co_await generation;
    if (!generated) {
        // Both kinds of core error become the unexpected failure here, whereas validation reports
        // a refusal as an invalid configuration.
        if (const auto* raised = generated.error().asRaised()) co_return failWith(*raised);
        co_return failWith(*generated.error().asFailure());
    }
    co_return std::move(*generated);
}

QCoro::Task<ProfileResult<void>> ProfileRepositoryImpl::validateConfig(QString path, QString tempPath, QString overrideText) {
    auto self = shared_from_this();
    auto merged = _options->fullOptionsOverrided(overrideText);
    // A merge that fails counts as an invalid configuration and ends the call before the core's
    // options are touched.
    if (!merged) co_return std::unexpected(ProfileFailure::invalidConfig(std::nullopt, ErrorObject(merged.error())));
    auto core = _core;
    auto change = core->changeOptions(std::move(*merged));
    auto changed = co_await change;
    if (!changed) co_return std::unexpected(fromCore(changed.error()));
    auto validation = core->validateConfigByPath(std::move(path), std::move(tempPath));
    auto validated = co_await validation;
    // The validated profile's options must not stay in a running core.
    auto restoring = core->restoreRunningOptions();
    co_await restoring;
    // Looked at only after the restore, so a refused profile gives the running core its options
    // back as well.
    if (!validated) co_return std::unexpected(fromCore(validated.error()));
    co_return ProfileResult<void>{};
}

// Takes the override text from the row just parsed, so the core checks the content with the
// override about to be stored, not the one stored before. The temporary file of this id must
// already be written.
QCoro::Task<ProfileResult<void>> ProfileRepositoryImpl::validateRow(QString id, db::ProfileEntriesCompanion row) {
    auto overrideText = ProfileParser::profileOverrideHelper(row);
    if (!overrideText) co_return failWith(overrideText.error());
    const auto path = _files.paths().file(id);
    const auto tempPath = _files.paths().tempFile(id);
    if (!path || !tempPath) co_return failWith(ProfilePathResolver::refusal(id));
    auto validation = validateConfig(*path, *tempPath, *overrideText);
    co_return co_await validation;
}

QCoro::Task<ProfileResult<void>> ProfileRepositoryImpl::upsertRemote(QString url, std::optional<UserOverride> userOverride,
                                                                     std::optional<CancelToken> cancelToken) {
    auto self = shared_from_this();
    // One download of an address at a time: two would write the same temporary file, and the
    // second would find the profile as the first left it.
    auto waiting = _downloads.take(url);
    co_await waiting;
    // Lives until the coroutine ends, so the address stays taken through validation, storing and
    // clean-up.
    const KeyedTurns::Held held(_downloads, url);
    std::optional<ProfileEntity> found;
    auto existing = _dataSource->getByUrl(url);
    if (!existing) co_return failWith(existing.error());
    if (*existing) {
        auto entity = toEntity(**existing);
        if (!entity) co_return failWith(entity.error());
        found = std::move(*entity);
    }
    const QString id = found ? found->id() : _newId();
    const auto tempFile = _files.paths().tempFile(id);
    if (!tempFile) co_return failWith(tempFile.error());
    const QString tempPath = *tempFile;
    auto parser = _parser;
    // Starts as success. From here on failures are put in this variable instead of being returned,
    // so that they still reach the clean-up at the end.
    ProfileResult<void> result;
    // A stored remote profile is downloaded again and edited; otherwise a new one is added.
    const bool updating = found && found->isRemote();
    // Holds whichever parser task is started below, so that one await and one error path serve
    // both.
    std::optional<QCoro::Task<ProfileResult<db::ProfileEntriesCompanion>>> parsing;
    if (updating) {
        RemoteProfileEntity stored = *found->asRemote();
        // Without a given override the stored one stays; a given one replaces it whole.
        if (userOverride) stored.userOverride = std::move(userOverride);
        parsing.emplace(parser->updateRemote(std::move(cancelToken), std::move(stored), tempPath));
    } else {
        parsing.emplace(parser->addRemote(std::move(cancelToken), id, tempPath, url, std::move(userOverride)));
    }
    auto row = co_await *parsing;
    if (!row) {
        result = std::unexpected(row.error());
    } else {
        auto validation = validateRow(id, *row);
        auto valid = co_await validation;
        if (!valid) {
            result = std::unexpected(valid.error());
        } else {
            // Reached only once the core has accepted the content, so a refused download leaves
            // the stored row as it was.
            auto stored = updating ? _dataSource->edit(id, *row) : insertProfileRow(*_dataSource, _files, *row);
            if (!stored) result = failWith(stored.error());
        }
    }
    // Runs after success and failure alike, and while the turn is still held: a later call for the
    // same address cannot lose a temporary file it has just written.
    auto removing = removeTempOffMainThread(_files, id);
    co_await removing;
    // A large subscription briefly held tens of megabytes here and in the core.
    trimHeapSoon();
    co_return result;
}

// Stops at the first failure and leaves the temporary file in place on every path; addLocal
// removes it.
QCoro::Task<ProfileResult<void>> ProfileRepositoryImpl::addLocalSteps(QString id, QString content) {
    const auto tempPath = _files.paths().tempFile(id);
    if (!tempPath) co_return failWith(tempPath.error());
    // Pasted or opened content can be tens of megabytes: encoded and written off the event loop.
    auto writing = onWorkerThread([files = _files, id, content] { return files.writeTemp(id, content.toUtf8()); });
    if (auto written = co_await writing; !written)
        co_return failWith(written.error());
    auto parser = _parser;
    // Needs the temporary file written above. The core later checks that same file, so the row and
    // the validated content come from one text.
    auto parsing = parser->addLocal(content, id, *tempPath);
    auto row = co_await parsing;
    if (!row) co_return std::unexpected(row.error());
    auto validation = validateRow(id, *row);
    if (auto valid = co_await validation; !valid) co_return std::unexpected(valid.error());
    if (auto stored = insertProfileRow(*_dataSource, _files, *row); !stored)
        co_return failWith(stored.error());
    co_return ProfileResult<void>{};
}

// Failures nest here: an invalid configuration found by the steps arrives inside an unexpected
// failure, while upsertRemote passes it on unchanged.
QCoro::Task<ProfileResult<void>> ProfileRepositoryImpl::addLocal(QString content) {
    auto self = shared_from_this();
    // Made outside the steps, so the temporary file can still be named for removal when they fail.
    const QString id = _newId();
    ProfileResult<void> result;
    auto running = addLocalSteps(id, std::move(content));
    auto steps = co_await running;
    // Whatever ended the steps is reported wrapped in the unexpected failure.
    if (!steps) result = failWith(steps.error());
    auto removing = removeTempOffMainThread(_files, id);
    co_await removing;
    trimHeapSoon();
    co_return result;
}

// Works on the entity read from the database and changes only its override, so other differences
// in the caller's copy are not stored.
QCoro::Task<ProfileResult<void>> ProfileRepositoryImpl::offlineUpdateSteps(ProfileEntity stored,
                                                                           std::optional<UserOverride> userOverride,
                                                                           QString content) {
    const QString id = stored.id();
    const auto tempPath = _files.paths().tempFile(id);
    if (!tempPath) co_return failWith(tempPath.error());
    if (auto written = _files.writeTemp(id, content.toUtf8()); !written)
        co_return failWith(written.error());
    ProfileChanges changes;
    changes.userOverride = std::move(userOverride);
    // The parser reads the new content through the temporary path, so the write has to come first.
    auto row = _parser->offlineUpdate(stored.copyWith(changes), *tempPath);
    if (!row) co_return std::unexpected(row.error());
    auto validation = validateRow(id, *row);
    if (auto valid = co_await validation; !valid) co_return std::unexpected(valid.error());
    if (auto edited = _dataSource->edit(id, *row); !edited)
        co_return failWith(edited.error());
    co_return ProfileResult<void>{};
}

QCoro::Task<ProfileResult<void>> ProfileRepositoryImpl::offlineUpdate(ProfileEntity profile, QString content) {
    auto self = shared_from_this();
    auto stored = readById(profile.id());
    if (!stored) co_return std::unexpected(stored.error());
    if (!*stored || (*stored)->type() != profile.type()) co_return std::unexpected(ProfileFailure::notFound());
    // Only logged: the update goes on without an override.
    if (!profile.userOverride())
        logger().warning(QStringLiteral("Updaing profile content with \"userOverride\" == null"));
    // Copied before the entity is moved into the steps, because the clean-up needs it afterwards.
    const QString id = (*stored)->id();
    auto running = offlineUpdateSteps(std::move(**stored), profile.userOverride(), std::move(content));
    // Passed on as it is, so the caller can tell an invalid configuration from an unexpected
    // failure.
    auto result = co_await running;
    auto removing = removeTempOffMainThread(_files, id);
    co_await removing;
    co_return result;
}

QCoro::Task<ProfileResult<void>> ProfileRepositoryImpl::deleteById(QString id, bool active) {
    // The row goes first. If removing the file then fails, the caller gets a failure although the
    // profile has already left the database.
    if (auto deleted = _dataSource->deleteById(id, active); !deleted) co_return failWith(deleted.error());
    // A file that is already gone is no reason to report the deletion as failed.
    if (auto removed = _files.removeProfile(id); !removed) co_return failWith(removed.error());
    co_return ProfileResult<void>{};
}

QCoro::Task<ProfileResult<void>> ProfileRepositoryImpl::setAsActive(QString id) {
    db::ProfileEntriesCompanion row;
    // Only this column is set in the row. Nothing here clears the previously active profile; that
    // is left to the data source's edit.
    row.active = true;
    if (auto edited = _dataSource->edit(id, row); !edited) co_return failWith(edited.error());
    co_return ProfileResult<void>{};
}

}  // namespace zarvo

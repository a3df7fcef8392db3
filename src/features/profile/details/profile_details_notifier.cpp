/*
 * Holds the state of one profile's details page from loading to saving. build reads the profile
 * and its configuration through the repository, the setters publish changed copies of the state,
 * and save runs store inside doAsync and then reports the outcome. Two flags kept beside the
 * state, _reduced and _contentEdited, decide whether store hands over the stored file, the edits
 * merged into it, or the text it was given. A coroutine can resume after the holder is released,
 * so state and ref() are reached through current() or behind a mounted() check.
 */
#include "features/profile/details/profile_details_notifier.h"

#include "core/localization/translations.h"
#include "core/model/record_hash.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/profile/details/profile_config_text.h"
#include "features/profile/notifier/profile_action_notifier.h"

namespace zarvo {

QString ProfileDetailsState::toString() const {
    // All four texts go into one arg() call, which fills the markers in a single pass; with
    // chained calls a "%4" inside the configuration text would be replaced as well.
    return QStringLiteral("ProfileDetailsState(loadingState: %1, profile: %2, configContent: %3, isDetailsChanged: %4)")
        .arg(loadingState ? QStringLiteral("AsyncLoading<void>()") : QStringLiteral("AsyncData<void>(value: null)"),
             profile.toString(), configContent, isDetailsChanged ? QStringLiteral("true") : QStringLiteral("false"));
}

size_t qHash(const ProfileDetailsState& s, size_t seed) {
    return hashCombine(seed, hashFields(s.loadingState, s.profile, s.configContent, s.isDetailsChanged));
}

QCoro::Task<ProfileDetailsState> ProfileDetailsNotifier::build(state::Ref& ref) {
    // Keeps the holder alive across the suspensions below, including those inside loadContent,
    // which takes no such reference itself.
    auto self = shared_from_this();
    state::Container* container = &ref.container();
    // Both flags describe the text about to be loaded, so a repeated build must not inherit them.
    _reduced = false;
    _contentEdited = false;
    auto loading = state::future(*container, profileRepositoryProvider);
    auto repository = co_await loading;
    auto reading = repository->getById(_id);
    auto found = co_await reading;
    if (!found) throw ErrorObject(found.error());
    // The read can succeed and still find no profile, which is a failure of its own here.
    if (!*found) {
        logger().warning(QStringLiteral("profile with id: [") + _id + QStringLiteral("] does not exist"));
        throw ErrorObject(ProfileFailure::notFound());
    }
    auto contentLoading = loadContent(repository);
    QString content = co_await contentLoading;
    co_return ProfileDetailsState{false, std::move(**found), std::move(content), false};
}

// Tries the generated configuration first, then the raw stored text; if both fail the text stays
// empty. These failures are logged or passed over rather than raised, so the page can still open
// with the profile. Text that cannot be reduced, the empty one included, is returned as it is with
// _reduced still false.
QCoro::Task<QString> ProfileDetailsNotifier::loadContent(std::shared_ptr<ProfileRepository> repository) {
    QString text;
    auto generation = repository->generateConfig(_id);
    auto generated = co_await generation;
    if (generated) {
        text = std::move(*generated);
    } else {
        const QString error = QStringLiteral("Failed to generate config: ") + generated.error().toString();
        logger().error(QStringLiteral("Error generating config for profile ") + _id, error);
        auto raw = repository->getRawConfig(_id);
        auto rawText = co_await raw;
        if (rawText) text = std::move(*rawText);
    }
    auto reduced = reduceProfileConfig(text);
    if (!reduced) {
        logger().error(QStringLiteral("Error parsing profile-content JSON"), reduced.error());
        co_return text;
    }
    // Tells store that the text has the reduced form, which has to be merged and cannot stand for
    // the whole document.
    _reduced = true;
    co_return std::move(*reduced);
}

// The pointer leads into the present state, so callers copy what they need before they publish a
// new state or suspend.
const ProfileDetailsState* ProfileDetailsNotifier::current() const {
    return mounted() ? state().valueOrNull() : nullptr;
}

void ProfileDetailsNotifier::setLoading(bool loading) {
    const auto* value = current();
    if (!value) return;
    // Copied from the state as it is now, so edits made while a save was running survive the
    // return to idle.
    ProfileDetailsState next = *value;
    next.loadingState = loading;
    setState(state::AsyncValue<ProfileDetailsState>::data(std::move(next)));
}

void ProfileDetailsNotifier::setContent(QString text) {
    const auto* value = current();
    if (!value) return;
    ProfileDetailsState next = *value;
    next.configContent = std::move(text);
    next.isDetailsChanged = true;
    // Set even when the new text equals the old one; from then on store no longer hands back the
    // stored file as it is.
    _contentEdited = true;
    setState(state::AsyncValue<ProfileDetailsState>::data(std::move(next)));
}

// Leaves _contentEdited alone: a save after only this change keeps the stored configuration as it
// was.
void ProfileDetailsNotifier::setUserOverride(UserOverride userOverride) {
    const auto* value = current();
    if (!value) return;
    ProfileDetailsState next = *value;
    ProfileChanges changes;
    changes.userOverride = std::optional<UserOverride>(std::move(userOverride));
    next.profile = next.profile.copyWith(changes);
    next.isDetailsChanged = true;
    setState(state::AsyncValue<ProfileDetailsState>::data(std::move(next)));
}

QCoro::Task<bool> ProfileDetailsNotifier::save() {
    const auto* value = current();
    // doAsync marks the state as loading before the operation starts, so a second save during the
    // first ends here.
    if (!value || value->loadingState) co_return false;
    auto self = shared_from_this();
    // Profile and content are copied now, because setLoading replaces the state that value points
    // into.
    const ProfileEntity profile = value->profile;
    const QString content = value->configContent;
    std::function<QCoro::Task<ProfileResult<void>>()> operation = [self, profile, content] {
        return self->store(profile, content);
    };
    auto running = doAsync(std::move(operation));
    const auto result = co_await running;
    // The result has two layers: an empty outer one means that the operation raised or there was
    // no state, and an inner error is the failure that store returned.
    std::optional<ProfileFailure> failure;
    if (!result) failure = ProfileFailure::unexpected(ErrorObject(QStringLiteral("the profile was not saved")));
    else if (!*result) failure = result->error();
    auto feedback = giveFeedback(failure, profile.name());
    co_await feedback;
    co_return !failure;
}

// The content handed to the repository: the stored file as it is when the configuration was not
// edited, else the edits written into it. A raised error comes back as the unexpected failure, so
// that it is shown like any other.
QCoro::Task<ProfileResult<void>> ProfileDetailsNotifier::store(ProfileEntity profile, QString content) {
    try {
        if (!mounted()) co_return std::unexpected(ProfileFailure::unexpected(ErrorObject(QStringLiteral("the details were released"))));
        auto loading = state::future(ref().container(), profileRepositoryProvider);
        auto repository = co_await loading;
        const bool edited = _contentEdited;
        const bool reduced = _reduced;
        auto reading = repository->getRawConfig(_id);
        auto stored = co_await reading;
        // The page may show a generated and reduced text, so without an edit that text must not
        // take the place of the stored file. If the file cannot be read, or the text was never
        // reduced, the content goes on as it was passed in.
        if (stored && !edited) {
            content = *stored;
        } else if (stored && reduced) {
            auto merged = mergeEditedProfileConfig(*stored, content);
            if (merged) content = std::move(*merged);
            else logger().warning(QStringLiteral("stored configuration kept aside: ") + merged.error());
        }
        auto updating = repository->offlineUpdate(std::move(profile), std::move(content));
        // Awaited inside the try, so that an exception from the update also ends up as a failure
        // result.
        co_return co_await updating;
    } catch (...) {
        co_return std::unexpected(ProfileFailure::unexpected(ErrorObject::fromCurrentException()));
    }
}

QCoro::Task<> ProfileDetailsNotifier::giveFeedback(std::optional<ProfileFailure> failure, QString name) {
    if (!mounted()) co_return;
    auto self = shared_from_this();
    ProfileFeedback feedback{
        [](const Translations& texts) { return texts.pages().profiles().msg().update().success(); },
        [name](const ProfileFailure&, const Translations& texts) -> std::optional<QString> {
            return texts.pages().profiles().msg().update().failureNamed(name);
        }};
    auto showing = showProfileFeedback(&ref().container(), [self] { return self->mounted(); }, std::move(failure),
                                       std::move(feedback));
    co_await showing;
}

// One holder for each profile id. It must be created by make_shared, since the coroutines call
// shared_from_this.
const state::Family<state::AsyncNotifierProvider<ProfileDetailsNotifier>, QString> profileDetailsNotifierProvider(
    [](const QString& id) {
        return std::make_unique<state::AsyncNotifierProvider<ProfileDetailsNotifier>>(
            QStringLiteral("profileDetailsNotifierProvider"), state::Lifetime::autoDispose,
            [id] { return std::make_shared<ProfileDetailsNotifier>(id); });
    });

}  // namespace zarvo

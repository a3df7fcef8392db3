/*
 * Adds profiles as guarded actions. Each public method wraps its private body in a function and
 * hands it to runGuarded; the body waits for the repository, makes the call, logs the outcome and
 * returns it. Clipboard text is tried as a link first and taken as profile content otherwise. The
 * link path leaves its cancel token in `_cancelToken`, where the dispose callback set up by
 * onBuild finds it.
 */
#include "features/profile/notifier/add_profile_notifier.h"

#include "core/localization/translations.h"
#include "features/profile/data/profile_data_providers.h"
#include "utils/base64.h"
#include "utils/link_parser.h"
#include "utils/uri_utils.h"

namespace zarvo {

namespace {

constexpr auto keepAfterLastObserver = std::chrono::seconds(60);

QCoro::Task<std::shared_ptr<ProfileRepository>> repositoryOf(state::Container& container) {
    auto repository = state::future(container, profileRepositoryProvider);
    co_return co_await repository;
}

}  // namespace

void AddProfileNotifier::onBuild(state::Ref& ref) {
    ref.disposeDelay(keepAfterLastObserver);
    // The callback holds the notifier weakly, so that registering it does not keep the notifier
    // alive. If the notifier is already gone, there is nothing left to cancel.
    std::weak_ptr<ProfileActionNotifier> weak = weak_from_this();
    ref.onDispose([weak] {
        auto self = std::static_pointer_cast<AddProfileNotifier>(weak.lock());
        if (!self) return;
        self->logger().debug(QStringLiteral("disposing"));
        if (self->_cancelToken && !self->_cancelToken->isCancelled()) self->_cancelToken->cancel();
    });
}

QCoro::Task<> AddProfileNotifier::addClipboard(QString rawText) {
    // The body captures this strong pointer, so the notifier outlives the awaits inside it. The
    // cast is needed because shared_from_this comes from the base class.
    auto self = std::static_pointer_cast<AddProfileNotifier>(shared_from_this());
    Body body = [self, rawText] { return self->addClipboardBody(rawText); };
    auto run = runGuarded(std::move(body));
    co_await run;
}

QCoro::Task<> AddProfileNotifier::addManual(QString url, std::optional<UserOverride> userOverride) {
    auto self = std::static_pointer_cast<AddProfileNotifier>(shared_from_this());
    Body body = [self, url, userOverride] { return self->addManualBody(url, userOverride); };
    auto run = runGuarded(std::move(body));
    co_await run;
}

// The text is taken by value, so the coroutine owns its copy while it is suspended, whatever
// becomes of the caller's string.
QCoro::Task<ProfileResult<void>> AddProfileNotifier::addClipboardBody(QString rawText) {
    auto loading = repositoryOf(ref().container());
    auto repository = co_await loading;
    ProfileResult<void> result;
    if (const auto link = LinkParser::parse(rawText)) {
        logger().debug(QStringLiteral("adding profile, url: [") + UriUtils::redactForLog(link->url) + QLatin1Char(']'));
        std::optional<UserOverride> userOverride;
        // A link without a name passes no override at all, not one with an empty name. A named
        // link sets the name alone and leaves the other fields at their defaults.
        if (!link->name.isEmpty()) {
            UserOverride named;
            named.name = link->name;
            userOverride = named;
        }
        CancelToken cancel;
        // Stored before the download starts, so that a release during the await can cancel it. A
        // later link add replaces the token, and the earlier download is then no longer reached
        // from here.
        _cancelToken = cancel;
        auto adding = repository->upsertRemote(link->url, userOverride, cancel);
        result = co_await adding;
    } else {
        logger().debug(QStringLiteral("adding profile, content"));
        auto adding = repository->addLocal(safeDecodeBase64(rawText));
        result = co_await adding;
    }
    // Logging does not use up the failure: the same result is returned for runGuarded to act on.
    if (!result) {
        logger().warning(QStringLiteral("failed to add profile"), result.error());
    } else {
        logger().info(QStringLiteral("successfully added profile"));
    }
    co_return result;
}

// `userOverride` may be moved into the call because this coroutine has its own copy and does not
// read it again.
QCoro::Task<ProfileResult<void>> AddProfileNotifier::addManualBody(QString url, std::optional<UserOverride> userOverride) {
    auto loading = repositoryOf(ref().container());
    auto repository = co_await loading;
    auto adding = repository->upsertRemote(url, std::move(userOverride));
    auto result = co_await adding;
    if (!result) {
        logger().warning(QStringLiteral("failed to add profile"), result.error());
    } else {
        logger().info(QStringLiteral("successfully added profile, mark as active? [true]"));
    }
    co_return result;
}

QString AddProfileNotifier::successText(const Translations& texts) const {
    return texts.pages().profiles().msg().save().success();
}

// An empty result stands for a failure that gets no title; the remaining failures share one.
std::optional<QString> AddProfileNotifier::failureTitle(const ProfileFailure& failure, const Translations& texts) const {
    // A download the user (or the release of this holder) cancelled is not shown.
    if (failure.as<ProfileCancelByUserFailure>()) return std::nullopt;
    return texts.pages().profiles().msg().add().failure();
}

const state::NotifierProvider<AddProfileNotifier> addProfileNotifierProvider(QStringLiteral("addProfileNotifierProvider"),
                                                                             state::Lifetime::autoDispose);

}  // namespace zarvo

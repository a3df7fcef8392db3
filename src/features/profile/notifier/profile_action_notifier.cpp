#include "features/profile/notifier/profile_action_notifier.h"

#include "core/localization/translations_provider.h"
#include "utils/error_presenter.h"
#include "core/notification/notice_services.h"

namespace zarvo {

ProfileActionState ProfileActionNotifier::build(state::Ref& ref) {
    onBuild(ref);
    return ProfileActionState::idle();
}

QCoro::Task<> ProfileActionNotifier::runGuarded(Body body) {
    if (state().isLoading()) co_return;
    auto self = shared_from_this();
    setState(ProfileActionState::loading());
    std::optional<ProfileFailure> failure;
    try {
        auto running = body();
        auto outcome = co_await running;
        if (!outcome) failure = outcome.error();
    } catch (...) {
        failure = ProfileFailure::unexpected(ErrorObject::fromCurrentException());
    }
    setState(failure ? ProfileActionState::failed(*failure) : ProfileActionState::done());
    auto feedback = giveFeedback(std::move(failure));
    co_await feedback;
}

QCoro::Task<> ProfileActionNotifier::giveFeedback(std::optional<ProfileFailure> failure) {
    if (!mounted()) co_return;
    auto self = shared_from_this();
    ProfileFeedback feedback{[self](const Translations& texts) { return self->successText(texts); },
                             [self](const ProfileFailure& f, const Translations& texts) { return self->failureTitle(f, texts); }};
    auto showing = showProfileFeedback(&ref().container(), [self] { return self->mounted(); }, std::move(failure),
                                       std::move(feedback));
    co_await showing;
}

QCoro::Task<> showProfileFeedback(state::Container* container, std::function<bool()> mounted,
                                  std::optional<ProfileFailure> failure, ProfileFeedback feedback) {
    try {
        auto loading = currentTranslations(*container);
        auto texts = co_await loading;
        if (!mounted() || !texts) co_return;
        if (!failure) {
            container->read(toastServiceProvider)->showSuccessToast(feedback.successText(*texts));
            co_return;
        }
        const auto title = feedback.failureTitle(*failure, *texts);
        if (!title) co_return;
        const ErrorPair pair = ErrorPresenter::presentError(ErrorObject(*failure), *title, textLookup(texts));
        auto alerts = container->read(errorAlertServiceProvider);
        auto alert = alerts->showCustomAlertFromErr(pair);
        co_await alert;
    } catch (...) {
        // Feedback is best effort: a missing text tree or service leaves the state as it is.
    }
}

QCoro::Task<std::shared_ptr<const Translations>> currentTranslations(state::Container& container) {
    auto loading = state::future(container, translationsProvider);
    co_return co_await loading;
}

}  // namespace zarvo

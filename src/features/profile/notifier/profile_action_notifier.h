#pragma once

#include "core/state/providers.h"
#include "features/profile/model/profile_result.h"
#include "features/profile/notifier/profile_action_state.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

class Translations;

// A holder of one user-started profile action at a time: a second start while one runs does
// nothing; the outcome becomes the state and is answered with a success toast or an alert.
class ProfileActionNotifier : public state::Notifier<ProfileActionState>,
                              public std::enable_shared_from_this<ProfileActionNotifier> {
public:
    ProfileActionState build(state::Ref& ref) override;

protected:
    using Body = std::function<QCoro::Task<ProfileResult<void>>()>;
    // Runs `body` unless a run is going; sets the outcome and gives the feedback. The holder stays
    // alive until the run has ended, also when it is released meanwhile.
    QCoro::Task<> runGuarded(Body body);
    // The feedback texts: the success toast, and the alert's title for a failure (none: no alert).
    virtual QString successText(const Translations& texts) const = 0;
    virtual std::optional<QString> failureTitle(const ProfileFailure& failure, const Translations& texts) const = 0;
    // Called once per build, for the holder's own set-up.
    virtual void onBuild(state::Ref& ref) {}

private:
    QCoro::Task<> giveFeedback(std::optional<ProfileFailure> failure);
};

// What a profile action says when it ends: the success toast's text, and the alert's title for a
// failure (none: no alert).
struct ProfileFeedback {
    std::function<QString(const Translations&)> successText;
    std::function<std::optional<QString>(const ProfileFailure&, const Translations&)> failureTitle;
};

// Once the texts are loaded: the success toast, or the alert the shared error presenter makes of
// `failure` under its title. Nothing is shown when `mounted` answers false after the wait; a
// missing text tree or service shows nothing either.
QCoro::Task<> showProfileFeedback(state::Container* container, std::function<bool()> mounted,
                                  std::optional<ProfileFailure> failure, ProfileFeedback feedback);

// The text tree of the current language, waited for when it is not loaded yet.
QCoro::Task<std::shared_ptr<const Translations>> currentTranslations(state::Container& container);

}  // namespace zarvo

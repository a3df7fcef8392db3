#pragma once

#include "core/http_client/cancel_token.h"
#include "core/logger/logger.h"
#include "features/profile/model/user_override.h"
#include "features/profile/notifier/profile_action_notifier.h"

namespace zarvo {

// Adds a profile from pasted text or a link (`addClipboard`), or from a URL with the user's
// settings (`addManual`). Kept for 60 seconds after its last observer leaves; releasing it cancels
// the link download it started last.
class AddProfileNotifier final : public ProfileActionNotifier, private log::AppLogger<AddProfileNotifier> {
public:
    // A profile link is downloaded (and updated when a stored profile has its URL); any other text
    // is added as a local profile, decoded first when it is Base64.
    QCoro::Task<> addClipboard(QString rawText);
    QCoro::Task<> addManual(QString url, std::optional<UserOverride> userOverride = std::nullopt);

protected:
    void onBuild(state::Ref& ref) override;
    QString successText(const Translations& texts) const override;
    std::optional<QString> failureTitle(const ProfileFailure& failure, const Translations& texts) const override;

private:
    QCoro::Task<ProfileResult<void>> addClipboardBody(QString rawText);
    QCoro::Task<ProfileResult<void>> addManualBody(QString url, std::optional<UserOverride> userOverride);

    std::optional<CancelToken> _cancelToken;
};

extern const state::NotifierProvider<AddProfileNotifier> addProfileNotifierProvider;

}  // namespace zarvo

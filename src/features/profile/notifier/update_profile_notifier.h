#pragma once

#include "core/logger/logger.h"
#include "features/profile/model/profile_entity.h"
#include "features/profile/notifier/profile_action_notifier.h"

namespace zarvo {

// Downloads one remote profile again on request, and reconnects when it is the active profile.
// One holder per profile id, kept for 60 seconds after its last observer leaves.
class UpdateProfileNotifier final : public ProfileActionNotifier, private log::AppLogger<UpdateProfileNotifier> {
public:
    explicit UpdateProfileNotifier(QString id) : _id(std::move(id)) {}

    const QString& id() const { return _id; }
    QCoro::Task<> updateProfile(RemoteProfileEntity profile);

protected:
    void onBuild(state::Ref& ref) override;
    QString successText(const Translations& texts) const override;
    std::optional<QString> failureTitle(const ProfileFailure& failure, const Translations& texts) const override;

private:
    QCoro::Task<ProfileResult<void>> updateBody(RemoteProfileEntity profile);

    QString _id;
};

extern const state::Family<state::NotifierProvider<UpdateProfileNotifier>, QString> updateProfileNotifierProvider;

}  // namespace zarvo

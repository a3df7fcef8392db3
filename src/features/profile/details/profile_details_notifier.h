#pragma once

#include "core/logger/logger.h"
#include "core/state/providers.h"
#include "features/profile/model/profile_entity.h"
#include "features/profile/model/profile_result.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

// What the profile details page edits: the profile with its user override as edited, the text of
// its configuration (reduced to outbounds and endpoints), whether anything was changed, and
// whether a save is running.
struct ProfileDetailsState {
    bool loadingState = false;  // a save is running
    ProfileEntity profile;
    QString configContent;
    bool isDetailsChanged = false;

    bool operator==(const ProfileDetailsState&) const = default;
    // "ProfileDetailsState(loadingState: AsyncData<void>(value: null), profile: …, configContent: …,
    // isDetailsChanged: false)"
    QString toString() const;
};

// Over the four fields, as equality.
size_t qHash(const ProfileDetailsState& state, size_t seed = 0);

// The state holder of the details page of one profile. Saving never loses the profile's own
// content: when the configuration was not edited the stored file is handed back as it is, and an
// edited configuration is written into the stored document in place of its outbounds and
// endpoints (mergeEditedProfileConfig).
class ProfileDetailsNotifier final : public state::AsyncNotifier<ProfileDetailsState>,
                                     public std::enable_shared_from_this<ProfileDetailsNotifier>,
                                     private log::AppLogger<ProfileDetailsNotifier> {
public:
    explicit ProfileDetailsNotifier(QString id) : _id(std::move(id)) {}

    const QString& id() const { return _id; }
    QCoro::Task<ProfileDetailsState> build(state::Ref& ref) override;

    // Both act only while the state holds a value, and mark it changed.
    void setContent(QString text);
    void setUserOverride(UserOverride userOverride);
    // Stores the profile and its configuration through the repository's offline update; shows
    // "Profile updated successfully" or the alert of the failure. False while a save runs, without
    // a state, or on failure.
    QCoro::Task<bool> save();

    // Runs `operation` with the state marked loading, then marks it idle again keeping whatever
    // was set meanwhile; none when there is no state or the operation raised.
    template <class T>
    QCoro::Task<std::optional<T>> doAsync(std::function<QCoro::Task<T>()> operation);

private:
    QCoro::Task<QString> loadContent(std::shared_ptr<class ProfileRepository> repository);
    QCoro::Task<ProfileResult<void>> store(ProfileEntity profile, QString content);
    QCoro::Task<> giveFeedback(std::optional<ProfileFailure> failure, QString name);
    void setLoading(bool loading);
    // The state's value; none while loading, after an error, or once the holder is released.
    const ProfileDetailsState* current() const;

    QString _id;
    // Whether the text shown is the reduced configuration (else the raw text, unreduced), and
    // whether the user has edited it since loading.
    bool _reduced = false;
    bool _contentEdited = false;
};

template <class T>
QCoro::Task<std::optional<T>> ProfileDetailsNotifier::doAsync(std::function<QCoro::Task<T>()> operation) {
    if (!current()) co_return std::nullopt;
    auto self = shared_from_this();
    setLoading(true);
    std::optional<T> result;
    try {
        auto running = operation();
        result = co_await running;
    } catch (...) {
        logger().error(QStringLiteral("profile details operation failed"), std::current_exception());
    }
    if (mounted()) setLoading(false);
    co_return result;
}

extern const state::Family<state::AsyncNotifierProvider<ProfileDetailsNotifier>, QString> profileDetailsNotifierProvider;

}  // namespace zarvo

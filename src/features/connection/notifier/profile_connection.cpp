/*
 * Carries the profiles' requests to reconnect or abort over to the connection notifier. The
 * override builds an adapter around a link made from the provider's ref, and each call goes
 * through that link to the notifier and waits for the notifier's own task, so the caller resumes
 * when that work ends and receives its errors.
 */
#include "features/connection/notifier/profile_connection.h"

#include "core/state/entry_link.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/profile/notifier/profile_action_services.h"

namespace zarvo {

namespace {

class ConnectionForProfiles final : public ProfileReconnector {
public:
    explicit ConnectionForProfiles(state::EntryLink link) : _link(std::move(link)) {}

    QCoro::Task<> reconnect(std::optional<ProfileEntity> profile) override {
        // The notifier is looked up at each call; the object holds just the link.
        auto connection = _link.notifier(connectionNotifierProvider);
        auto reconnecting = connection->reconnect(std::move(profile));
        co_await reconnecting;
    }
    QCoro::Task<> abortConnection() override {
        auto connection = _link.notifier(connectionNotifierProvider);
        auto aborting = connection->abortConnection();
        co_await aborting;
    }

private:
    state::EntryLink _link;
};

}  // namespace

state::Override profileReconnectorOverride() {
    return profileReconnectorProvider.overrideWith([](state::Ref& ref) -> std::shared_ptr<ProfileReconnector> {
        return std::make_shared<ConnectionForProfiles>(state::EntryLink(ref));
    });
}

}  // namespace zarvo

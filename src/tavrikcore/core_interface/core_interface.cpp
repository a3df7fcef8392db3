/*
 * Reads the two clients that a derived class's set-up leaves in the shared Clients object, turning
 * an empty pointer into an unassignedClient error that names the getter. The channel comparison is
 * built on those getters, so it passes on their errors, the foreground one first.
 */
#include "tavrikcore/core_interface/core_interface.h"

namespace zarvo {

namespace {

CoreInterface::Result<std::shared_ptr<CoreClient>> assigned(const std::shared_ptr<CoreClient>& client,
                                                            const char* name) {
    if (!client)
        return std::unexpected(CoreInterfaceError{CoreInterfaceError::Kind::unassignedClient,
                                                  QStringLiteral("field '%1' has not been initialized").arg(QLatin1String(name))});
    return client;
}

}  // namespace

tcore::CoreInfoResponse CoreInterface::setupBackground() const {
    tcore::CoreInfoResponse started;
    started.set_corestate(tcore::STARTED);
    return started;
}

CoreInterface::Result<std::shared_ptr<CoreClient>> CoreInterface::fgClient() const {
    return assigned(_clients->fg, "fgClient");
}

CoreInterface::Result<std::shared_ptr<CoreClient>> CoreInterface::bgClient() const {
    return assigned(_clients->bg, "bgClient");
}

CoreInterface::Result<bool> CoreInterface::isSingleChannel() const {
    auto fg = fgClient();
    if (!fg) return std::unexpected(fg.error());
    auto bg = bgClient();
    if (!bg) return std::unexpected(bg.error());
    // Compares the pointers, not what they connect to: two clients opened separately on the same
    // address would count as different.
    return *fg == *bg;
}

}  // namespace zarvo

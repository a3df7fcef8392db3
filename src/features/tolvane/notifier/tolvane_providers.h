#pragma once

// The edition's entries: where its service is, its files and service, and its access state.

#include "core/state/providers.h"
#include "features/tolvane/data/tolvane_service.h"
#include "features/tolvane/model/tolvane_endpoints.h"
#include "features/tolvane/model/zarvo_access.h"

#include <memory>

namespace zarvo {

// The service's addresses and limits (the build's settings; tests point them at loopback).
extern const state::Provider<TolvaneEndpoints> tolvaneEndpointsProvider;

// The edition's access state, for the whole run: starts unknown, never stored. Setting the value
// it holds notifies nobody.
class ZarvoAccessNotifier final : public state::Notifier<ZarvoAccess> {
public:
    ZarvoAccess build(state::Ref&) override { return ZarvoAccess::unknown; }
    void set(ZarvoAccess access) { setState(access); }
};
extern const state::NotifierProvider<ZarvoAccessNotifier> zarvoAccessProvider;

// The key, mirror and pairing files in the application-support folder (none is read or written
// before the folders are loaded), and the service over them (kept alive).
extern const state::Provider<std::shared_ptr<TolvaneService>> tolvaneServiceProvider;

}  // namespace zarvo

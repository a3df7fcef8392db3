#pragma once

#include "core/state/providers.h"
#include "features/profile/model/free_profile.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

namespace zarvo {

// Where the free list is published (a build may set it with the definition
// ZARVO_FREE_PROFILES_URL); tests point it at a loopback server.
extern const state::Provider<QString> freeProfilesAddressProvider;

// The free list, downloaded once per showing through the shared HTTP client. A status outside
// 2xx, a transport error or a document that does not match the format is the error; a 2xx status
// other than 200 is the empty list. Released with its last observer.
extern const state::FutureProvider<std::vector<FreeProfile>> freeProfilesNotifierProvider;

// The entries of the free list meant for the region preference; follows that preference without
// downloading again.
extern const state::FutureProvider<std::vector<FreeProfile>> freeProfilesFilteredByRegionProvider;

// Whether the add sheet shows the free list: off whenever the sheet opens.
class FreeSwitchNotifier final : public state::Notifier<bool> {
public:
    bool build(state::Ref&) override { return false; }
    void onChange(bool value) { setState(value); }
};

extern const state::NotifierProvider<FreeSwitchNotifier> freeSwitchNotifierProvider;

// A chosen entry: asks for its consent in the language `languageCode` ("fa": Persian, else
// English); when the user agrees, adds its subscription with the entry's override through the
// add holder. Yields whether the user agreed.
QCoro::Task<bool> addFreeProfile(state::Container* container, FreeProfile profile, QString languageCode);

}  // namespace zarvo

#pragma once

#include "core/preferences/preferences_entry.h"
#include "core/state/providers.h"

#include <memory>

namespace zarvo {

// Whether debug mode is on: the key "debug_mode", on by default only in the dev environment.
class DebugModeNotifier : public state::Notifier<bool> {
public:
    bool build(state::Ref& ref) override;
    // The state takes the value at once, whether or not the write succeeds; yields the write's result.
    bool update(bool value);

private:
    std::shared_ptr<PreferencesEntry<bool>> _entry;
};

extern const state::NotifierProvider<DebugModeNotifier> debugModeNotifierProvider;

}  // namespace zarvo

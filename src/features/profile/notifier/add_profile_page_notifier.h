#pragma once

#include "core/state/providers.h"
#include "features/profile/model/user_override.h"

#include <QString>

#include <expected>

namespace zarvo {

// The page the add sheet shows: the sources, or the manual form.
enum class AddProfilePages { options, manual };

// Back to the options page whenever the sheet opens again.
class AddProfilePageNotifier final : public state::Notifier<AddProfilePages> {
public:
    AddProfilePages build(state::Ref&) override { return AddProfilePages::options; }
    void goManual() { setState(AddProfilePages::manual); }
    void goOptions() { setState(AddProfilePages::options); }
};

extern const state::NotifierProvider<AddProfilePageNotifier> addProfilePageNotifierProvider;

// The override the manual form adds a subscription with: the name without surrounding blanks, the
// switch, and the slider's whole hours (below one hour: no interval). The interval is sent also
// when automatic update is off.
UserOverride manualUserOverride(const QString& name, bool disableAutoUpdate, double sliderHours);

// The whole text of a chosen profile file. A file that cannot be read, or is not UTF-8 text, is
// the problem in words.
std::expected<QString, QString> readProfileTextFile(const QString& path);

}  // namespace zarvo

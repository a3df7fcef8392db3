#pragma once

// The profiles' bottom sheets, opened through `BottomSheetsNotifier`: adding a profile
// (`AddProfileModal`) and the list of profiles.

#include "core/localization/translations.h"
#include "features/profile/overview/profiles_page.h"
#include "features/profile/widget/add_profile_modal.h"
#include "ui/overlay/bottom_sheet.h"

namespace zarvo {

// The list of profiles on the mobile class: the profile tiles with "Sort" and "Update
// subscriptions" under them. It opens at 0.6 of the window's height and its handle drags it
// between that and 0.85. Choosing a profile, or the list becoming empty, closes it.
class ProfilesModal final : public ui::BottomSheet {
    Q_OBJECT
public:
    static constexpr double kInitialShare = 0.6;
    static constexpr double kMaxShare = 0.85;

    ProfilesModal(state::Container& container, ProfilesPage::Navigation navigation, QWidget* parent = nullptr);

    ProfilesPage* list() const { return _list; }
    int maximumHeightIn(int available) const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ProfilesPage* _list = nullptr;
    QWidget* _handle = nullptr;
    ui::SheetDrag _drag{kInitialShare, kInitialShare, kMaxShare};
};

}  // namespace zarvo

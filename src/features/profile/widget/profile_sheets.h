#pragma once

// The profiles' bottom sheets, opened through `BottomSheetsNotifier`. Their content is the short
// form (a title, the link to add, a close action) until the profile pages bring their own.

#include "core/localization/translations.h"
#include "ui/overlay/bottom_sheet.h"

#include <optional>

namespace zarvo {

// Adding a profile, given the link or address to add when there is one.
class AddProfileModal final : public ui::BottomSheet {
    Q_OBJECT
public:
    AddProfileModal(std::optional<QString> url, const Translations& texts, QWidget* parent = nullptr);
    const std::optional<QString>& url() const { return _url; }

private:
    std::optional<QString> _url;
};

// The list of profiles.
class ProfilesModal final : public ui::BottomSheet {
    Q_OBJECT
public:
    explicit ProfilesModal(const Translations& texts, QWidget* parent = nullptr);
};

}  // namespace zarvo

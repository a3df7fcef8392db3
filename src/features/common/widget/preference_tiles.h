#pragma once

// What the preference rows share: the text of a value for a row, and the country flag that a
// row's title names. The rows that every settings page is built from each show one preference and
// write a change at once through the preference's notifier; a value the preference refuses is not
// stored, so the row keeps showing the old one:
// - `ChoicePreferenceWidget` (choice_preference_widget.h): one value out of a fixed list, picked in
//   the picker dialog;
// - `ValuePreferenceWidget` (value_preference_widget.h): a value typed in the input dialog;
// - `SwitchPreferenceWidget` (switch_preference_widget.h): an on/off switch bound to a truth-valued
//   preference.
// The dialogs offer the preference's reset.

#include "core/localization/translations.h"
#include "core/preferences/preferences_notifier.h"
#include "core/state/view_subscription.h"
#include "features/common/widget/pref_tile.h"
#include "features/common/widget/ip_country_flag.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/texts.h"
#include "utils/detached_task.h"

#include <QCheckBox>
#include <QHBoxLayout>

#include <functional>
#include <optional>

namespace zarvo {

// The country code that ends `title` in parentheses ("Iran (ir)" gives "ir"); none for an empty
// text or one without such an ending.
std::optional<QString> countryCodeOfTitle(const QString& title);

// The round flag of the country named at the end of `title`, `size` wide, with no inset; none when
// the title names no country.
IPCountryFlag* flagByTitle(const QString& title, int size = 32, QWidget* parent = nullptr);

// The text of a value for a row: a function of the value and the current texts.
template <class T>
using ValuePresenter = std::function<QString(const T&, const Translations&)>;

}  // namespace zarvo

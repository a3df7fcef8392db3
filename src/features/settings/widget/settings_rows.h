#pragma once

// Rows shared by the settings pages, over the preference tiles:
// - the port tile: a whole-number `ValuePreferenceWidget` that accepts ports only, typed in digits,
//   with the port's enable switch at its end;
// - the range tile: an `OptionalRange` `ValuePreferenceWidget` prefilled with the range text.

#include "core/model/optional_range.h"
#include "features/common/widget/preference_tiles.h"
#include "features/common/widget/switch_preference_widget.h"
#include "features/common/widget/value_preference_widget.h"
#include "singbox/model/option_enums.h"

#include <functional>
#include <optional>

namespace zarvo {

// The texts of `t` by dotted key (an unknown key reads as itself).
TextLookup textLookupOf(const Translations& t);

// The label of an option enumeration's value in the current language, for a choice tile.
template <PresentableOptionEnum E>
ValuePresenter<E> optionLabel() {
    return [](const E& value, const Translations& t) { return present(value, textLookupOf(t)); };
}

// The whole number a text spells in decimal digits; none for any other text.
std::optional<int> parseWholeNumber(const QString& text);

// The options of a port tile: the hub icon, the port check, a whole-number parse, digits only and
// `trailing` (the port's enable switch, or none) at its end.
ValuePreferenceWidget<int>::Options portTileOptions(QString titleKey, QWidget* trailing = nullptr);

// A port tile for `port` with a `SwitchPreferenceWidget` of `enable` at its end (none without
// `enable`). The tile stays enabled whatever the switch says. Object names: the tile is
// `objectName`, its switch `objectName + "Switch"`.
ValuePreferenceWidget<int>* makePortTile(state::Container& container, const PreferenceProvider<int>& port,
                                         const PreferenceProvider<bool>* enable, QString titleKey,
                                         const QString& objectName, QWidget* parent = nullptr);

// The options of a range tile: the subtitle is the range text or "Not set" for the empty range,
// the input starts with the range text, and an entered text is read with `allowEmpty` (an
// unreadable text, or an empty one without `allowEmpty`, writes nothing).
ValuePreferenceWidget<OptionalRange, QString>::Options rangeTileOptions(QString titleKey, QString icon,
                                                                        bool allowEmpty);

}  // namespace zarvo

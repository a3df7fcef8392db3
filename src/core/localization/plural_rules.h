#pragma once

#include "core/localization/text_kind.h"

#include <QStringView>

#include <array>
#include <optional>

namespace zarvo {

// Which forms a plural text gives, indexed by PluralForm.
using PluralFormsGiven = std::array<bool, kPluralFormCount>;

// The form of a plural text for the count `n` under the rule of `languageCode`: "en" and "es",
// "fr" and "ru" have rules of their own; every other code uses the fallback rule (zero for 0, one
// for 1, other otherwise, never two, few or many) and writes a notice to the console at each call.
// A form the rule picks but the text does not give is replaced by the other form. Yields nothing
// when neither is given (the caller then shows `n` itself).
std::optional<PluralForm> selectPluralForm(QStringView languageCode, qint64 n,
                                           const PluralFormsGiven& given);

// Whether `languageCode` has a rule of its own.
bool hasPluralRule(QStringView languageCode);

}  // namespace zarvo

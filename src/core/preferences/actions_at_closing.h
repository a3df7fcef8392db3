#pragma once

#include "core/model/enum_info.h"
#include "core/model/text_lookup.h"

#include <array>

namespace zarvo {

// What closing the window does.
enum class ActionsAtClosing { ask, hide, exit };

template <>
struct EnumInfo<ActionsAtClosing> {
    static constexpr std::array values{ActionsAtClosing::ask, ActionsAtClosing::hide, ActionsAtClosing::exit};
    static QString name(ActionsAtClosing value);
    static QString typeName() { return QStringLiteral("ActionsAtClosing"); }
};

// The localised label: "dialogs.windowClosing.askEachTime", "common.hide" or "common.exit".
QString present(ActionsAtClosing value, const TextLookup& texts);

}  // namespace zarvo

/*
 * Gives each closing action a name and, through a separate switch, a label whose text key is
 * unrelated to that name.
 */
#include "core/preferences/actions_at_closing.h"

namespace zarvo {

QString EnumInfo<ActionsAtClosing>::name(ActionsAtClosing value) {
    switch (value) {
    case ActionsAtClosing::ask: return QStringLiteral("ask");
    case ActionsAtClosing::hide: return QStringLiteral("hide");
    case ActionsAtClosing::exit: return QStringLiteral("exit");
    }
    // A value outside the enumerators counts as ask.
    return QStringLiteral("ask");
}

QString present(ActionsAtClosing value, const TextLookup& texts) {
    switch (value) {
    case ActionsAtClosing::ask: return texts(QStringLiteral("dialogs.windowClosing.askEachTime"));
    case ActionsAtClosing::hide: return texts(QStringLiteral("common.hide"));
    case ActionsAtClosing::exit: return texts(QStringLiteral("common.exit"));
    }
    // Here such a value gets an empty label, and the lookup is not called.
    return {};
}

}  // namespace zarvo

#pragma once

#include "core/localization/app_locale.h"

#include <QStringList>

namespace zarvo {

// The value for the system's UI languages, most wanted first: the first of them in a language of
// the app; else the first whose region is that of one of the app's languages (the language de
// with the region BR gives ptBr); else the first of them as `AppLocaleUtils::matchLocale` places
// it.
AppLocale matchUiLanguages(const QStringList& tags);

}  // namespace zarvo

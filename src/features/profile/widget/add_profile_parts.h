#pragma once

// What the add-profile sheet and its manual page share.

#include "core/localization/translations.h"

#include <QString>
#include <QStringView>

#include <memory>

namespace zarvo::add_profile_parts {

constexpr int kGap = 16;

QString text(const std::shared_ptr<const Translations>& texts, QStringView key, const QString& fallback);

}  // namespace zarvo::add_profile_parts

/*
 * Looks a text up by its key, or hands back the fallback when no translations are given.
 */
#include "features/profile/widget/add_profile_parts.h"

#include "ui/texts.h"

namespace zarvo::add_profile_parts {

QString text(const std::shared_ptr<const Translations>& texts, QStringView key, const QString& fallback) {
    return texts ? ui::textAt(*texts, key, fallback) : fallback;
}

}  // namespace zarvo::add_profile_parts

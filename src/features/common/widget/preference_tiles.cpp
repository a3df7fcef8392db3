/*
 * Reads the country code from the end of a title with one pattern and makes a flag from it, or
 * gives nothing when the title has no such ending.
 */
#include "features/common/widget/preference_tiles.h"

#include <QRegularExpression>

namespace zarvo {

std::optional<QString> countryCodeOfTitle(const QString& title) {
    // Anchored at the end: "A (b) (de)" gives "de", while "A ()" and "A (de) b" give none.
    static const QRegularExpression ending(QStringLiteral("\\(([^)]+)\\)$"));
    if (title.isEmpty()) return std::nullopt;
    const auto match = ending.match(title);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1);
}

IPCountryFlag* flagByTitle(const QString& title, int size, QWidget* parent) {
    const auto code = countryCodeOfTitle(title);
    if (!code) return nullptr;
    return new IPCountryFlag(*code, size, 0, std::nullopt, parent);
}

}  // namespace zarvo

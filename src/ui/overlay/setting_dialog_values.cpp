/*
 * Computes the suggestions, the text check and the slider's stops without touching a widget.
 */
#include "ui/overlay/setting_dialog_values.h"

#include <algorithm>
#include <cmath>

namespace zarvo::ui {

QStringList settingSuggestions(const QStringList& values, const QString& text) {
    const QString needle = text.toLower();
    QStringList matches;
    for (const QString& value : values)
        if (value.toLower().contains(needle)) matches.append(value);
    // A lone match is mostly the text already chosen: with 30 and 60 offered, "30" matches once,
    // so the list becomes 30, 60 and the other value stays in reach.
    if (matches.size() >= 2) return matches;
    QStringList out{text};
    for (const QString& value : values)
        if (value != text) out.append(value);
    return out;
}

std::optional<QString> settingTextError(const QString& text,
                                        const std::function<std::optional<QString>(QString)>& validator,
                                        const QString& emptyMessage) {
    if (text.trimmed().isEmpty()) return emptyMessage;
    return validator ? validator(text) : std::nullopt;
}

double SliderScale::valueAt(int stop) {
    const int s = std::clamp(stop, 0, divisions);
    // Stop 30 gives 1 + 59 * 30 / 60 = 30.5; stops outside 0 to 60 are clamped first.
    return minimum + (maximum - minimum) * s / divisions;
}

int SliderScale::stopOf(double value) {
    // NaN must leave before the rounding, which has no defined result for it.
    if (std::isnan(value)) return 0;
    // The value 10 lies at 9 / 59 * 60 = 9.15 and so takes stop 9, which stands for 9.85.
    const double position = (value - minimum) / (maximum - minimum) * divisions;
    return static_cast<int>(std::clamp(std::lround(position), 0L, static_cast<long>(divisions)));
}

}  // namespace zarvo::ui

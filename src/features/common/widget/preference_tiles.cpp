#include "features/common/widget/preference_tiles.h"

#include <QRegularExpression>

namespace zarvo {

std::optional<QString> countryCodeOfTitle(const QString& title) {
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

SwitchPreferenceWidget::SwitchPreferenceWidget(state::Container& container, const PreferenceProvider<bool>& preference,
                                               QWidget* parent)
    : QCheckBox(parent) {
    state::observe(this, container, preference, [this](const auto&, bool on) { setChecked(on); });
    const auto* pref = &preference;
    connect(this, &QCheckBox::clicked, this, [this, &container, pref](bool on) {
        // A refused value leaves the stored one shown.
        if (!container.notifier(*pref)->update(on)) setChecked(container.read(*pref));
    });
}

}  // namespace zarvo

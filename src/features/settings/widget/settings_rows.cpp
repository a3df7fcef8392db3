/*
 * Assembles the options that turn the generic value tile into a port tile or a range tile. The
 * tile is given functions for checking, parsing and presenting, so what a row accepts and shows is
 * decided here. `makePortTile` goes one step further and builds the finished tile, with an
 * optional switch at its end.
 */
#include "features/settings/widget/settings_rows.h"

#include "core/state/view_subscription.h"
#include "ui/texts.h"
#include "utils/validators.h"

#include <QCheckBox>
#include <QLabel>

namespace zarvo {

// The lookup keeps a reference to `t`, so it must not be used after `t` is gone. The key is also
// passed as the fallback text.
TextLookup textLookupOf(const Translations& t) {
    return [&t](const QString& key) { return ui::textAt(t, key, key); };
}

// The digit check comes first because `toInt` alone would also take signs and surrounding spaces,
// such as "+5" or " 5". What remains can still be too large: "2147483648" does not fit an `int`,
// so `ok` is false and the result is none. Leading zeros are fine, "0080" gives 80.
std::optional<int> parseWholeNumber(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

ValuePreferenceWidget<int>::Options portTileOptions(QString titleKey, QWidget* trailing) {
    ValuePreferenceWidget<int>::Options options;
    options.titleKey = std::move(titleKey);
    options.icon = QStringLiteral("hub");
    options.validator = [](const QString& text) { return isPort(text); };
    options.converter = parseWholeNumber;
    options.digitsOnly = true;
    options.trailing = trailing;
    return options;
}

// The switch is made before the tile because the tile receives it through its options; with a null
// `enable` it stays null and the tile has no trailing widget.
ValuePreferenceWidget<int>* makePortTile(state::Container& container, const PreferenceProvider<int>& port,
                                         const PreferenceProvider<bool>* enable, QString titleKey,
                                         const QString& objectName, QWidget* parent) {
    SwitchPreferenceWidget* toggle = nullptr;
    if (enable) {
        toggle = new SwitchPreferenceWidget(container, *enable);
        toggle->setObjectName(objectName + QStringLiteral("Switch"));
    }
    auto* tile = new ValuePreferenceWidget<int>(container, port, portTileOptions(std::move(titleKey), toggle), parent);
    tile->setObjectName(objectName);
    return tile;
}

ValuePreferenceWidget<OptionalRange, QString>::Options rangeTileOptions(QString titleKey, QString icon, bool allowEmpty) {
    ValuePreferenceWidget<OptionalRange, QString>::Options options;
    options.titleKey = std::move(titleKey);
    options.icon = std::move(icon);
    // The lookup is made anew for each call and used up within it, so its reference to `t` cannot
    // outlast the translations passed in.
    options.presenter = [](const OptionalRange& range, const Translations& t) { return range.present(textLookupOf(t)); };
    options.formatter = [](const OptionalRange& range) { return range.format(); };
    options.converter = [allowEmpty](const QString& text) { return OptionalRange::tryParse(text, allowEmpty); };
    return options;
}

}  // namespace zarvo

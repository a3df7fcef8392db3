#include "features/settings/widget/settings_rows.h"

#include "core/state/view_subscription.h"
#include "ui/texts.h"
#include "utils/validators.h"

#include <QCheckBox>
#include <QLabel>

namespace zarvo {

TextLookup textLookupOf(const Translations& t) {
    return [&t](const QString& key) { return ui::textAt(t, key, key); };
}

std::optional<int> parseWholeNumber(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// ---- switch rows ---------------------------------------------------------------------------------

SwitchTile::SwitchTile(state::Container& container, Options options, std::function<void(bool)> onChanged, QWidget* parent)
    : PrefTile(container, options.titleKey, parent), _options(std::move(options)), _onChanged(std::move(onChanged)) {
    setLeading(_options.icon);
    if (_options.subtitleKey.isEmpty() && _options.subtitle.isEmpty())
        hideSubtitle();
    _switch = new QCheckBox(this);
    _switch->setObjectName(QStringLiteral("switch"));
    // The row takes the tap: the switch only shows the value.
    _switch->setAttribute(Qt::WA_TransparentForMouseEvents);
    _switch->setFocusPolicy(Qt::NoFocus);
    layout()->addWidget(_switch);
    connect(this, &QPushButton::clicked, this, [this] {
        if (_onChanged) _onChanged(!value());
    });
    watchTexts();
}

void SwitchTile::setValue(bool on) { _switch->setChecked(on); }

bool SwitchTile::value() const { return _switch->isChecked(); }

void SwitchTile::refresh() {
    if (!_options.title.isEmpty()) {
        if (auto* title = findChild<QLabel*>(QStringLiteral("tileTitle"))) title->setText(_options.title);
        setAccessibleName(_options.title);
    }
    if (!_options.subtitle.isEmpty())
        setSubtitle(_options.subtitle);
    else if (texts() && !_options.subtitleKey.isEmpty())
        setSubtitle(ui::textAt(*texts(), _options.subtitleKey));
}

BoundSwitchTile::BoundSwitchTile(state::Container& container, const PreferenceProvider<bool>& preference, Options options,
                                 QWidget* parent, bool inverted)
    : SwitchTile(container, std::move(options),
                 [&container, pref = &preference, inverted](bool on) { container.notifier(*pref)->update(on != inverted); },
                 parent) {
    state::observe(this, container, preference, [this, inverted](const auto&, bool stored) { setValue(stored != inverted); });
}

// ---- port and range tiles ------------------------------------------------------------------------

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
    options.presenter = [](const OptionalRange& range, const Translations& t) { return range.present(textLookupOf(t)); };
    options.formatter = [](const OptionalRange& range) { return range.format(); };
    options.converter = [allowEmpty](const QString& text) { return OptionalRange::tryParse(text, allowEmpty); };
    return options;
}

}  // namespace zarvo

/*
 * Implements a row whose switch is a pure display. A press on the row reports the wanted value
 * through the callback and leaves the switch alone; the owner is expected to answer with
 * `setValue` once the value has really changed.
 */
#include "features/settings/widget/switch_tile.h"

#include "ui/texts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>

namespace zarvo {

// The base class is constructed before the members, so it reads `options.titleKey` while `options`
// is still intact; only then is it moved into `_options`.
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

// Fixed texts win over keys. The subtitle key is looked up only when there is no fixed subtitle
// and the translations are there.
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

}  // namespace zarvo

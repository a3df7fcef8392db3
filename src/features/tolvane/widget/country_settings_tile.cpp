/*
 * A settings row that shows the stored country and opens the country sheet on a click. The
 * constructor adds a flag and a chevron to the base tile's layout and then observes
 * zarvoCountryPref; the observer ignores the value it is given and calls refresh(), which reads
 * the code from the container again. An empty code stands for the automatic choice, and the base
 * tile's icon then takes the flag's place.
 */
#include "features/tolvane/widget/country_settings_tile.h"

#include "features/tolvane/country/country_texts.h"
#include "features/tolvane/widget/country_picker.h"
#include "features/tolvane/widget/landmark_flag.h"
#include "core/state/view_subscription.h"
#include "features/tolvane/country/zarvo_country_notifier.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "utils/detached_task.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace zarvo {

CountrySettingsTile::CountrySettingsTile(state::Container& container, QWidget* parent) : PrefTile(container, QString(), parent) {
    setObjectName(QStringLiteral("countrySettingsTile"));
    setLeading(QStringLiteral("public"));
    _flag = new LandmarkFlag(ZarvoCountry{}, 28, this);
    // Index 0 puts the flag before everything the base tile laid out. The cast relies on that
    // layout being a QHBoxLayout, since QLayout itself has no insertWidget().
    static_cast<QHBoxLayout*>(layout())->insertWidget(0, _flag, 0, Qt::AlignVCenter);
    // A tap on the flag is turned into a click of the row, so both open the sheet through the one
    // clicked handler below.
    connect(_flag, &LandmarkFlag::tapped, this, &QAbstractButton::click);
    _chevron = new QLabel(this);
    _chevron->setObjectName(QStringLiteral("countryTileChevron"));
    _chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The chevron points the way the page reads.
    ui::setLiveIcon(_chevron, {QStringLiteral("chevron_right"), QStringLiteral("chevron_left")});
    layout()->addWidget(_chevron);
    state::observe(this, container, zarvoCountryPref, [this](const auto&, const auto&) { refresh(); });
    connect(this, &QPushButton::clicked, this, [this] { startDetached(showCountryPicker(_container)); });
    watchTexts();
}

void CountrySettingsTile::refresh() {
    const QString chosen = _container.read(zarvoCountryPref);
    setTitle(QStringLiteral("Страна подключения"));
    setSubtitle(countrySettingsSubtitle(chosen));
    // byCode() is asked only for a non-empty code; after a return to automatic the flag keeps its
    // last country but is hidden.
    if (!chosen.isEmpty()) _flag->setCountry(ZarvoCountry::byCode(chosen));
    _flag->setVisible(!chosen.isEmpty());
    leadingIcon()->setVisible(chosen.isEmpty());
}

void CountrySettingsTile::changeEvent(QEvent* event) {
    PrefTile::changeEvent(event);
    // The chevron is created after the flag, so a non-null chevron also means refresh() can use
    // the flag.
    if (_chevron && event->type() == QEvent::LayoutDirectionChange) refresh();
}

}  // namespace zarvo

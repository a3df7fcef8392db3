/*
 * Builds a button laid out as one row: a flag or the automatic circle, a title with an AI chip
 * above a status line, a delay badge and a chevron. A change of the chosen country or of the
 * countries' state leads to present, which has countryCardText work out what to show and copies
 * the result into the child widgets. The children either let the mouse through or forward their
 * tap, so the whole row acts as one button.
 */
#include "features/tolvane/widget/country_card.h"

#include "core/state/view_subscription.h"
#include "features/tolvane/country/zarvo_country_notifier.h"
#include "features/tolvane/widget/ai_chip.h"
#include "features/tolvane/widget/auto_circle.h"
#include "features/tolvane/widget/country_picker.h"
#include "features/tolvane/widget/country_view_parts.h"
#include "features/tolvane/widget/landmark_flag.h"
#include "features/tolvane/widget/ping_badge.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"
#include "ui/widget/elided_label.h"
#include "utils/detached_task.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zarvo {

CountryCard::CountryCard(state::Container& container, QWidget* parent) : QAbstractButton(parent), _container(container) {
    auto* row = country_views::setUpTileButton(*this, QStringLiteral("countryCard"));
    // An empty country fills the flag until present sets a real one; present hides the flag while
    // there is none.
    _flag = new LandmarkFlag(ZarvoCountry{}, 44, this);
    // The flag is not transparent for the mouse like the other children, so its own tap is passed
    // on as a click of the card.
    connect(_flag, &LandmarkFlag::tapped, this, &QAbstractButton::click);
    row->addWidget(_flag, 0, Qt::AlignVCenter);
    _autoCircle = autoCircle(44, this);
    _autoCircle->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_autoCircle, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(6);
    _title = new ui::ElidedLabel(QString(), this);
    _title->setObjectName(QStringLiteral("countryCardTitle"));
    _title->setProperty("role", QStringLiteral("bodyLargeStrong"));
    _title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    titleRow->addWidget(_title);
    _chip = new AiChip(false, this);
    titleRow->addWidget(_chip, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, which keeps the chip right beside the title.
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    _status = new QLabel(this);
    _status->setObjectName(QStringLiteral("countryCardStatus"));
    _status->setProperty("role", QStringLiteral("hint"));
    _status->setTextFormat(Qt::PlainText);
    _status->setWordWrap(true);
    QFont small = _status->font();
    small.setPixelSize(13);
    _status->setFont(small);
    column->addWidget(_status);
    row->addLayout(column, 1);
    _badge = new PingBadge(0, true, this);
    row->addWidget(_badge, 0, Qt::AlignVCenter);
    auto* chevron = new QLabel(this);
    chevron->setObjectName(QStringLiteral("countryCardChevron"));
    ui::setLiveIcon(chevron, {QStringLiteral("chevron_right"), QStringLiteral("chevron_left")});
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    for (QWidget* w : std::initializer_list<QWidget*>{_title, _chip, _status, _badge, chevron})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Watching the guard keeps it at work while the card is shown.
    state::observe(this, container, zarvoCountryGuardProvider, [](const auto&, const auto&) {});
    state::observe(this, container, zarvoCountryPref, [this](const auto&, const auto&) { present(); });
    state::observe(this, container, zarvoCountriesProvider, [this](const auto&, const auto&) { present(); });
    connect(this, &QAbstractButton::clicked, this, [this] { startDetached(showCountryPicker(_container)); });
}

QString CountryCard::title() const { return _title->text(); }
QString CountryCard::status() const { return _status->text(); }
// isHidden reports an explicit hide, so a badge that present has shown is returned even before the
// card itself is on screen, when isVisible would still be false.
PingBadge* CountryCard::badge() const { return _badge->isHidden() ? nullptr : _badge; }
AiChip* CountryCard::chip() const { return _chip->isHidden() ? nullptr : _chip; }

// Reads both providers afresh, so it does not matter which of them changed.
void CountryCard::present() {
    const auto value = _container.read(zarvoCountriesProvider);
    _shown = countryCardText(_container.read(zarvoCountryPref), value.valueOrNull());
    _title->setText(_shown.title);
    setAccessibleName(_shown.title);
    _status->setText(_shown.status);
    // Without a country the flag and the chip keep their last content and are only hidden, and the
    // circle takes the flag's place.
    if (_shown.country) {
        _flag->setCountry(*_shown.country);
        _chip->setAiFriendly(_shown.country->aiFriendly);
    }
    _flag->setVisible(_shown.country.has_value());
    _chip->setVisible(_shown.country.has_value());
    _autoCircle->setVisible(!_shown.country);
    if (_shown.badgeDelay) _badge->setDelay(*_shown.badgeDelay);
    _badge->setVisible(_shown.badgeDelay.has_value());
}

QSize CountryCard::sizeHint() const { return country_views::tileSizeHint(layout()); }

// The height is at least 64: a layout minimum of 50 gives 64, one of 80 gives 80.
QSize CountryCard::minimumSizeHint() const { return {160, std::max(64, layout()->minimumSize().height())}; }

void CountryCard::paintEvent(QPaintEvent*) {
    const auto scheme = ui::schemeOfPalette(palette());
    // Keyboard focus shows as a thicker border in the primary colour.
    country_views::paintTileCard(*this, scheme, hasFocus() ? QPen(scheme.primary, 2) : QPen(scheme.outlineVariant, 1),
                                 scheme.surfaceContainerLow);
}

}  // namespace zarvo

/*
 * Matches an organisation text against a fixed table of hosting companies and paints the match as
 * a coloured disc with a white icon. Changes to text or prefix go through apply(), which repeats
 * the lookup and updates size, accessible name and picture together.
 */
#include "features/common/widget/organisation_flag.h"

#include "ui/theme/icons.h"

#include <QPainter>

#include <array>

namespace zarvo {

namespace {

// Keys must be lower case, since the text is lowered before the search. Order decides between
// several matches: a text naming both Amazon and Cloudflare gets the Cloudflare badge.
constexpr std::array<OrgIconData, 11> kOrganisations{{
    {"cloudflare", 0xFFF38020, "cloud"},
    {"hetzner", 0xFFD50C2D, "dns"},
    {"ovh", 0xFF123F6D, "storage"},
    {"azure", 0xFF0078D4, "filter_drama"},
    {"amazon", 0xFF232F3E, "shopping_cart"},
    {"oracle", 0xFFF80000, "memory"},
    {"fastly", 0xFFFF282D, "bolt"},
    {"digitalocean", 0xFF0080FF, "water_drop"},
    {"alibaba", 0xFFFF6A00, "shopping_bag"},
    {"google", 0xFF4285F4, "search"},
    {"starlink", 0xFF000000, "satellite_alt"},
}};

}  // namespace

std::span<const OrgIconData> organisationTable() { return kOrganisations; }

// The pointer refers to the static table, so callers can keep it without owning it.
const OrgIconData* organisationIconFor(const QString& organisation) {
    const QString lower = organisation.toLower();
    for (const auto& entry : kOrganisations) {
        if (lower.contains(QLatin1String(entry.key))) return &entry;
    }
    return nullptr;
}

OrganisationFlag::OrganisationFlag(const QString& organisation, int size, QWidget* parent)
    : QWidget(parent), _organisation(organisation), _size(size) {
    setObjectName(QStringLiteral("organisationFlag"));
    apply();
}

void OrganisationFlag::setOrganisation(const QString& organisation) {
    if (organisation == _organisation) return;
    _organisation = organisation;
    apply();
}

void OrganisationFlag::setAccessiblePrefix(const QString& prefix) {
    _prefix = prefix;
    apply();
}

void OrganisationFlag::apply() {
    _company = organisationIconFor(_organisation);
    // Size 0 makes an unmatched badge take no space, and its name is cleared as well.
    const int side = _company ? _size : 0;
    setFixedSize(side, side);
    setAccessibleName(_company ? _prefix + QLatin1Char(' ') + _organisation : QString());
    update();
}

void OrganisationFlag::paintEvent(QPaintEvent*) {
    if (!_company) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(_company->color));
    painter.drawEllipse(QRectF(0, 0, _size, _size));
    // Size 16 gives a glyph of 10, placed 3 from each edge; tiny badges still get 1.
    const int glyph = std::max(1, _size - 6);
    const QIcon icon = ui::Icons::icon(QString::fromLatin1(_company->icon), Qt::white, glyph);
    icon.paint(&painter, QRect((_size - glyph) / 2, (_size - glyph) / 2, glyph, glyph));
}

}  // namespace zarvo

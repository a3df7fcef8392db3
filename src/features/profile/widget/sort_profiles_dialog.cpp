/*
 * Shows one checkable row per sort key and a single arrow button that moves to the current key's
 * row. Clicks change only the sort notifier; the state it reports comes back through the observer
 * to render, which sets the marks, places the arrow and turns it. The angle last drawn is kept in
 * _angle, where the next turn or a redraw starts.
 */
#include "features/profile/widget/sort_profiles_dialog.h"

#include "core/state/view_subscription.h"
#include "ui/texts.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <chrono>

namespace zarvo {

namespace {
constexpr std::chrono::milliseconds kTurn{100};

QString iconOf(ProfilesSort key) {
    return key == ProfilesSort::lastUpdate ? QStringLiteral("update") : QStringLiteral("sort_by_alpha");
}
}  // namespace

SortProfilesDialog::SortProfilesDialog(state::Container& container, const Translations& texts, QWidget* parent)
    : ui::DialogFrame(parent), _container(container) {
    setObjectName(QStringLiteral("sortProfilesDialog"));
    setTitle(ui::textAt(texts, u"dialogs.sortProfiles.title", QStringLiteral("Sort by")));
    const TextLookup lookup = [&texts](const QString& key) { return ui::textAt(texts, key, key); };

    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (const ProfilesSort key : EnumInfo<ProfilesSort>::values) {
        auto* row = new QPushButton(present(key, lookup));
        ui::setLiveIcon(row, {iconOf(key)});
        row->setObjectName(QStringLiteral("sort.") + EnumInfo<ProfilesSort>::name(key));
        row->setProperty("role", QStringLiteral("tile"));
        row->setCheckable(true);
        row->setMinimumHeight(48);
        connect(row, &QPushButton::clicked, this, [this, key] {
            auto holder = _container.notifier(profilesSortNotifierProvider);
            if (holder->state().by == key)
                holder->toggleMode();
            else
                holder->changeSort(key);
        });
        _rows.emplace(key, row);
        column->addWidget(row);
    }
    // The arrow has no parent yet: render puts it into the current key's row, which then owns it.
    _arrow = new QToolButton();
    _arrow->setObjectName(QStringLiteral("sortDirection"));
    _arrow->setAutoRaise(true);
    _arrow->setIconSize(QSize(24, 24));
    connect(_arrow, &QToolButton::clicked, this, [this] { _container.notifier(profilesSortNotifierProvider)->toggleMode(); });
    setBody(body, 280, 560, true);

    // This comes last because render needs the rows and the arrow. While _shown is empty the arrow
    // is set at its angle without a turn.
    state::observe(this, container, profilesSortNotifierProvider,
                   [this](const auto&, const ProfilesSortState& next) { render(next, _shown.has_value()); });
}

void SortProfilesDialog::render(const ProfilesSortState& state, bool animate) {
    // Qt flips a checkable button's mark on a click by itself, so the marks are set again here
    // from the state: a click on the current row must leave it checked.
    for (auto& [key, row] : _rows) row->setChecked(key == state.by);
    // The arrow sits at the trailing end of the current key's row.
    QPushButton* current = _rows.at(state.by);
    if (_arrow->parentWidget() != current) {
        // A row gets its layout the first time it carries the arrow and keeps it for later visits.
        // The stretch pushes the arrow to the end.
        auto* layout = current->layout();
        if (!layout) {
            auto* trailing = new QHBoxLayout(current);
            trailing->setContentsMargins(8, 0, 8, 0);
            trailing->addStretch(1);
            layout = trailing;
        }
        _arrow->setParent(current);
        layout->addWidget(_arrow);
        // Qt hides a widget when setParent is called on it, so the arrow has to be shown again
        // after each move.
        _arrow->show();
    }
    _arrow->setAccessibleName(EnumInfo<SortMode>::name(state.mode));
    const double target = state.mode == SortMode::ascending ? 0 : 180;
    // This must be worked out before _shown is overwritten. A new key with the same mode is no
    // flip, so the arrow changes rows without turning.
    const bool flipped = _shown && _shown->mode != state.mode;
    _shown = state;
    // Stopping leaves _angle where the turn had got to. A turn from 0 to 180 stopped at 90 is
    // followed by one from 90 to 0. The animation deletes itself once stopped, and the QPointer
    // then becomes null.
    if (_turn) _turn->stop();
    const int ms = ui::Animations::ms(kTurn);
    if (!animate || !flipped || ms == 0) {
        setAngle(target);
        return;
    }
    auto* turn = new QVariantAnimation(this);
    turn->setDuration(ms);
    turn->setStartValue(_angle);
    turn->setEndValue(target);
    connect(turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setAngle(v.toDouble()); });
    _turn = turn;
    turn->start(QAbstractAnimation::DeleteWhenStopped);
}

// A palette change may arrive before the constructor has made the arrow, hence the null test.
void SortProfilesDialog::changeEvent(QEvent* event) {
    ui::DialogFrame::changeEvent(event);
    // A live theme change: the arrow is drawn again in the new text colour.
    if (event->type() == QEvent::PaletteChange && _arrow) setAngle(_angle);
}

void SortProfilesDialog::setAngle(double angle) {
    _angle = angle;
    const QPixmap up = ui::Icons::icon(QStringLiteral("arrow_upward"), palette().color(QPalette::WindowText)).pixmap(24, 24);
    QPixmap turned(up.size());
    // A new pixmap's contents are undefined until filled.
    turned.fill(Qt::transparent);
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Rotation is about the origin, so the centre is moved there and back: a 24-pixel arrow is
    // shifted by 12 each way.
    painter.translate(turned.width() / 2.0, turned.height() / 2.0);
    painter.rotate(angle);
    painter.translate(-turned.width() / 2.0, -turned.height() / 2.0);
    painter.drawPixmap(0, 0, up);
    painter.end();
    _arrow->setIcon(QIcon(turned));
}

}  // namespace zarvo

/*
 * Builds the home page once in the constructor and then lets two subscriptions keep it current:
 * translations set the texts, and the active profile decides between its tile and the access
 * notice. The edition's parts are made while the column is laid out, and an empty slot stays
 * hidden. Whenever a tile is created, the Tab chain is built again from the layouts. The world map
 * is no part of the layouts: the page paints it itself under its children, which is why the scroll
 * area and its body leave their backgrounds unfilled.
 */
#include "features/home/overview/home_page.h"

#include "core/localization/translations_provider.h"
#include "core/state/view_subscription.h"
#include "core/theme/app_theme.h"
#include "features/home/widget/app_version_label.h"
#include "features/home/widget/connection_button.h"
#include "features/home/widget/world_map_backdrop.h"
#include "features/profile/notifier/profile_stream_providers.h"
#include "features/profile/widget/main_profile_tile.h"
#include "features/proxy/widget/active_proxy_delay_indicator.h"
#include "features/proxy/widget/active_proxy_footer.h"
#include "ui/assets.h"
#include "ui/page_places.h"
#include "ui/theme/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOption>
#include <QVBoxLayout>

namespace zarvo {

namespace {
// Serves both as the bar's fixed height and as the top of the map's area, so the two stay aligned.
constexpr int kBarHeight = 64;
constexpr int kLogoHeight = 24;
constexpr int kMaxContentWidth = 600;
constexpr double kMapOpacity = 0.09;
constexpr int kBottomGap = 32;
// The menu button's label, as the edition writes it.
const char16_t* const kMenuLabel = u"Меню";

// Judges the theme by its text: light text, such as white with lightness 255, means a dark
// background, and black text with 0 a light one.
bool isDark(const QPalette& palette) { return palette.color(QPalette::WindowText).lightness() > 128; }

}  // namespace

HomePage::HomePage(state::Container& container, Navigation navigation, QWidget* parent)
    : QWidget(parent), _container(container), _nav(std::move(navigation)) {
    setObjectName(QStringLiteral("homePage"));
    setProperty("role", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    _map = new WorldMapBackdrop(this);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(makeBar());

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("homeBody"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    // Tab goes through the body's parts; the area itself would be a stop that shows nothing.
    _scroll->setFocusPolicy(Qt::NoFocus);
    auto* body = new QWidget();
    auto* centre = new QHBoxLayout(body);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(body);
    content->setObjectName(QStringLiteral("homeContent"));
    content->setMaximumWidth(kMaxContentWidth);
    // The content takes the width first, up to its maximum, and the two stretches share the rest.
    // With 1000 pixels the content gets 600 and each side 200; below 600 the sides get nothing.
    centre->addStretch(0);
    centre->addWidget(content, 1);
    centre->addStretch(0);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _tileSlot = new QWidget(content);
    _tileSlot->setObjectName(QStringLiteral("profileTileSlot"));
    auto* tileBox = new QVBoxLayout(_tileSlot);
    tileBox->setContentsMargins(16, 8, 16, 8);
    column->addWidget(_tileSlot);
    // The places the edition fills, each shown once it holds something.
    const auto places = container.read(ui::pagePlacesProvider);
    // Asks for the parts by the slot's object name, so the name must be set before this runs.
    // Returns whether the slot holds anything, which tells the caller whether to show it.
    const auto fill = [&](QWidget* slot) {
        for (QWidget* part : places->make(slot->objectName(), container, slot)) slot->layout()->addWidget(part);
        return slot->layout()->count() > 0;
    };
    _accessNotice = makeSlot(column, QString::fromUtf16(ui::places::homeAccessNotice));
    // The result is ignored here, because this slot's visibility also depends on the active
    // profile and is settled in `showActiveProfile`.
    fill(_accessNotice);
    QWidget* banner = makeSlot(column, QString::fromUtf16(ui::places::homeAccessBanner));
    if (fill(banner)) banner->show();
    QWidget* country = makeSlot(column, QString::fromUtf16(ui::places::homeCountryCard));
    country->layout()->setContentsMargins(16, 8, 16, 8);
    if (fill(country)) country->show();
    for (const char16_t* name : {ui::places::homeCrashReport, ui::places::homeUpdateBanner, ui::places::homeUpdateHint}) {
        QWidget* slot = makeSlot(column, QString::fromUtf16(name));
        if (fill(slot)) slot->show();
    }

    // The connection button and the delay, centred in the room that is left.
    column->addStretch(1);
    _button = new ConnectionButton(container, content);
    column->addWidget(_button, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(new ActiveProxyDelayIndicator(container, content));
    column->addStretch(1);
    auto* footerBox = new QHBoxLayout();
    footerBox->setContentsMargins(16, 0, 16, 0);
    footerBox->addWidget(new ActiveProxyFooter(container, {_nav.showProxyInfo, _nav.openProxies}, content));
    column->addLayout(footerBox);
    column->addSpacing(kBottomGap);
    _scroll->setWidget(body);
    // The scroll area fills its widget's background; the map must show through.
    body->setAutoFillBackground(false);
    // The edition's wrapper around the body (which opens the foreign-VPN sheet on a refused connect).
    page->addWidget(places->wrap(QString::fromUtf16(ui::places::homeBody), container, _scroll, this), 1);

    // Holding the title does the same as the menu button. The event filter starts and cancels the
    // hold; the container's scheduler supplies the timing.
    _longPress = std::make_unique<ui::LongPress>([this] {
        if (_nav.goSettings) _nav.goSettings();
    }, std::chrono::milliseconds(kLongPressMs), container.scheduler());

    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        // While no translations are available the last ones stay in use.
        if (!next.hasValue()) return;
        _texts = next.requireValue();
        retranslate();
    });
    // Subscribed after the tile slot and the access notice exist, since the handler uses both.
    state::observe(this, container, activeProfileProvider, [this](const auto&, const auto&) { showActiveProfile(); });
    // `showActiveProfile` orders the tabs only when it creates a tile, so a page that starts
    // without a profile needs this call.
    orderTabs();
}

QWidget* HomePage::makeBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("homeBar"));
    bar->setFixedHeight(kBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 12, 0);
    row->setSpacing(0);

    _title = new QWidget(bar);
    _title->setObjectName(QStringLiteral("homeTitle"));
    // The title is a plain widget without a press signal, so the page watches its mouse events
    // through `eventFilter`.
    _title->installEventFilter(this);
    auto* title = new QHBoxLayout(_title);
    title->setContentsMargins(0, 0, 0, 0);
    title->setSpacing(0);
    auto* logo = new QLabel(_title);
    logo->setObjectName(QStringLiteral("homeLogo"));
    logo->setPixmap(ui::Assets::images::logo.svg(std::nullopt, kLogoHeight));
    title->addWidget(logo);
    title->addSpacing(8);
    auto* name = new QLabel(_title);
    name->setObjectName(QStringLiteral("appTitle"));
    name->setProperty("role", QStringLiteral("title"));
    name->setTextFormat(Qt::PlainText);
    title->addWidget(name);
    title->addSpacing(6);  // the space between the title and the version
    title->addWidget(new AppVersionLabel(_container, _title), 0, Qt::AlignVCenter);
    // Makes the logo, the name and the version let the mouse through, so that a press on them
    // arrives at the title itself. It has to follow the creation of all of them, as it covers just
    // the children that exist now.
    for (QWidget* child : _title->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_title);
    row->addStretch(1);

    _menu = new QPushButton(QString::fromUtf16(kMenuLabel), bar);
    _menu->setObjectName(QStringLiteral("home_menu_button"));
    _menu->setProperty("role", QStringLiteral("tonal"));
    _menu->setCursor(Qt::PointingHandCursor);
    _menu->setIconSize(QSize(20, 20));
    connect(_menu, &QPushButton::clicked, this, [this] {
        if (_nav.goSettings) _nav.goSettings();
    });
    row->addWidget(_menu);
    return bar;
}

// Adds an empty, hidden slot at the end of the column. A hidden widget takes no room in a layout,
// so a place that is never filled leaves no gap.
QWidget* HomePage::makeSlot(QVBoxLayout* column, const QString& name) {
    auto* slot = new QWidget(column->parentWidget());
    slot->setObjectName(name);
    auto* box = new QVBoxLayout(slot);
    box->setContentsMargins(0, 0, 0, 0);
    slot->hide();
    column->addWidget(slot);
    return slot;
}

// Searches the whole page by object name and gives null when nothing bears it.
QWidget* HomePage::slot(const QString& name) const { return findChild<QWidget*>(name); }

// Brings the tile and the access notice in line with the active profile. It reads the provider
// itself and can be repeated at any time with the same result.
void HomePage::showActiveProfile() {
    const auto& state = _container.read(activeProfileProvider);
    const std::optional<ProfileEntity>* profile = state.isData() ? &state.requireValue() : nullptr;
    // Without an active profile (none, loading or failed) the access notice stands in its place.
    const bool hasProfile = profile && profile->has_value();
    // An access notice without parts stays hidden even when there is no profile.
    _accessNotice->setVisible(!hasProfile && _accessNotice->layout()->count() > 0);
    if (!hasProfile) {
        // Deleting the widget also takes it out of the slot's layout. The pointer is cleared at
        // once because `profileTile()` hands it out and the next call compares through it.
        delete _tile;
        _tile = nullptr;
        _tileSlot->hide();
        return;
    }
    _tileSlot->show();
    // The same profile with new data, such as another name, updates the tile in place, so it is
    // not rebuilt and its place in the Tab chain holds. Another id or another type needs a new
    // tile.
    if (_tile && _tile->profile().id() == (*profile)->id() && _tile->profile().type() == (*profile)->type()) {
        _tile->setProfile(**profile);
        return;
    }
    delete _tile;
    _tile = new MainProfileTile(_container, **profile, {_nav.goProfiles, {}}, _tileSlot);
    _tileSlot->layout()->addWidget(_tile);
    // Qt puts a new widget at the end of the focus chain, so the chain is built again to move the
    // tile to its place on the screen.
    orderTabs();
}

namespace {
// The widgets that Tab stops at, in the order of `layout` and the layouts of its widgets.
void tabStopsOf(const QLayout* layout, QList<QWidget*>& out) {
    // A widget without a layout has no parts to visit, which ends the recursion here.
    if (!layout) return;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget()) {
            // Tests the Tab bit alone, so widgets that take focus by click only are left out.
            // Hidden widgets are still listed; Qt passes over them when Tab is pressed.
            if (widget->focusPolicy() & Qt::TabFocus) out << widget;
            // A scroll area's content is not in the area's own layout, so the walk has to step
            // into its widget; otherwise everything in the body would be missed.
            if (auto* scroll = qobject_cast<QScrollArea*>(widget)) {
                if (scroll->widget()) tabStopsOf(scroll->widget()->layout(), out);
            } else {
                tabStopsOf(widget->layout(), out);
            }
        } else {
            tabStopsOf(item->layout(), out);
        }
    }
}
}  // namespace

void HomePage::orderTabs() {
    QList<QWidget*> stops;
    tabStopsOf(layout(), stops);
    // Links neighbours pairwise: stops A, B and C give A to B, then B to C. With fewer than two
    // stops nothing changes.
    for (qsizetype i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

// Sets the texts that come from the translations. The menu's label is a constant and keeps its
// text; only its icon is set here.
void HomePage::retranslate() {
    if (!_texts) return;
    if (auto* name = findChild<QLabel*>(QStringLiteral("appTitle"))) name->setText(_texts->common().appTitle());
    ui::setLiveIcon(_menu, {QStringLiteral("menu"), {}, QPalette::ButtonText, 20});
}

// A left press on the title starts the hold, and releasing the button or leaving the title ends it
// early. Events are only watched: they go on to the base class and are not swallowed.
bool HomePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _title) {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            _longPress->press();
        else if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Leave)
            _longPress->cancel();
    }
    return QWidget::eventFilter(watched, event);
}

void HomePage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOption option;
    option.initFrom(this);
    // A QWidget subclass with its own paint event must draw this primitive itself, or a style
    // sheet's background would not appear.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
    // The map under the body, covering it.
    const QRect area = mapArea();
    // Nothing is left for the map when the page is no taller than the bar.
    if (area.isEmpty()) return;
    // Set after the background is drawn, so that only the map is faint.
    p.setOpacity(kMapOpacity);
    _map->paint(p, area, isDark(palette()));
}

void HomePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Tells the map that the page's size changed; the area itself is worked out anew at each
    // paint.
    _map->resized();
}

// Everything below the bar: a page of 800 by 600 gives an area from y 64 that is 800 wide and 536
// high.
QRect HomePage::mapArea() const { return {0, kBarHeight, width(), height() - kBarHeight}; }

// Asks with the same area and theme that `paintEvent` uses, so the answer fits what is painted. An
// empty area counts as ready, since no map is drawn there.
bool HomePage::mapReady() const {
    const QRect area = mapArea();
    return area.isEmpty() || _map->ready(area, isDark(palette()));
}

}  // namespace zarvo

/*
 * Builds the routing page from two blocks, the rule list with buttons floating over it and the
 * tiles of general options below. Taps and menu entries change notifiers in the container, and the
 * observers set up at the end of the constructor bring the new values back into the widgets, so a
 * tapped tile doesn't update itself. Texts arrive through an observer of their own, and code that
 * needs them checks for them first. Pickers, confirmations and imports run as detached coroutines.
 */
#include "features/route_rules/overview/routing_options_page.h"

#include "core/localization/translations_provider.h"
#include "core/preferences/preferences.h"
#include "core/state/view_subscription.h"
#include "features/common/widget/pref_tile.h"
#include "features/common/widget/preference_tiles.h"
#include "features/route_rules/notifier/region_choice.h"
#include "features/route_rules/overview/rule_page.h"
#include "features/route_rules/widget/rule_list_view.h"
#include "features/route_rules/widget/tinted_button.h"
#include "singbox/options/config_options.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/texts.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"
#include "ui/theme/theme.h"
#include "ui/widget/page_frame.h"
#include "utils/detached_task.h"

#include <QCheckBox>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <chrono>
#include <cmath>

namespace zarvo {

namespace {

constexpr std::chrono::milliseconds kGeneralAnimation{300};
constexpr int kTabHeight = 32;

// A general option's tile: a title, the current value's text, an icon; a tap runs `pick`.
class OptionTile final : public PrefTile {
public:
    // `value` may be empty, as it is for the tile with the switch; refresh then leaves the
    // subtitle alone. `pick` must be callable, since a click runs it without a check.
    OptionTile(state::Container& container, QString titleKey, const QString& icon, std::function<QString(const Translations&)> value,
               std::function<void()> pick, QWidget* parent)
        : PrefTile(container, std::move(titleKey), parent), _value(std::move(value)) {
        setLeading(icon);
        showSubtitleAsValue();
        connect(this, &QPushButton::clicked, this, [pick = std::move(pick)] { pick(); });
        watchTexts();
    }
    void reload() { refresh(); }
    // A switch at the end, following `on`.
    void addSwitch(const QString& name) {
        _switch = new QCheckBox(this);
        _switch->setObjectName(name);
        // Clicks fall through to the tile underneath, whose handler changes the option. Otherwise
        // the box would flip itself and `pick` would not run; its state is set by the page
        // instead.
        _switch->setAttribute(Qt::WA_TransparentForMouseEvents);
        _switch->setFocusPolicy(Qt::NoFocus);
        layout()->addWidget(_switch);
    }
    QCheckBox* toggle() const { return _switch; }
    // At the end, the flag of the country the value names ("Iran (ir)"), hidden when it names none.
    void addFlag() {
        _flag = new IPCountryFlag(QString(), 40, 0, std::nullopt, this);
        _flag->setObjectName(QStringLiteral("flag"));
        _flag->setAttribute(Qt::WA_TransparentForMouseEvents);
        _flag->hide();
        layout()->addWidget(_flag);
        refresh();
    }

protected:
    void refresh() override {
        if (!texts() || !_value) return;
        const QString shown = _value(*texts());
        setSubtitle(shown);
        if (!_flag) return;
        // The flag is read from the shown text, not from the option: "Iran (ir)" gives a code and
        // shows the flag, while a title without one hides it and leaves the last country set
        // underneath.
        const auto code = countryCodeOfTitle(shown);
        if (code) _flag->setCountry(*code, std::nullopt);
        _flag->setVisible(code.has_value());
    }

private:
    std::function<QString(const Translations&)> _value;
    QCheckBox* _switch = nullptr;
    IPCountryFlag* _flag = nullptr;
};

// The lookup keeps a reference to `t` and must not outlive it; the callers here use it up within
// one expression. A key doubles as its own fallback text.
TextLookup lookupIn(const Translations& t) {
    return [&t](const QString& key) { return ui::textAt(t, key, key); };
}

// Gives the table's positions, so three entries yield 0, 1, 2. The picker works with these numbers
// and pickOption casts them straight to E, which holds only while the enumerators are numbered
// from 0 in the table's order.
template <class E>
QList<int> positionsOf() {
    QList<int> out;
    for (std::size_t i = 0; i < OptionEnumTable<E>::entries.size(); ++i) out << int(i);
    return out;
}

// Picks one value of an option enumeration for `pref` (the picker's reset restores the default).
template <class E, class P>
QCoro::Task<> pickOption(state::Container& c, QString title, const P& pref, std::function<void()> after = {}) {
    const auto dialogs = c.read(ui::dialogNotifierProvider);
    const auto texts = dialogs->texts();
    const auto notifier = c.notifier(pref);
    // There are two ways to change the option: the reset callback acts on the notifier by itself,
    // while a choice comes back as the awaited result. Both lambdas hold their own copies of what
    // they use.
    auto picking = dialogs->template showSettingPicker<int>(
        title, positionsOf<E>(), int(c.read(pref)),
        [texts](const int& i) { return present(static_cast<E>(i), lookupIn(*texts)); },
        [notifier, after] {
            notifier->reset();
            if (after) after();
        });
    const std::optional<int> chosen = co_await picking;
    // Without a choice nothing is written here, and `after` isn't run at this point.
    if (!chosen) co_return;
    notifier->update(static_cast<E>(*chosen));
    if (after) after();
}

// Works like pickOption, but leaves the change to changeRegion or resetRegion. A chosen position
// is looked up in EnumInfo's values, while the preselected one is the region's own number, so
// numbers and positions have to agree.
QCoro::Task<> pickRegion(state::Container& c, QString title) {
    const auto dialogs = c.read(ui::dialogNotifierProvider);
    const auto texts = dialogs->texts();
    state::Container* container = &c;
    QList<int> all;
    for (std::size_t i = 0; i < EnumInfo<Region>::values.size(); ++i) all << int(i);
    auto picking = dialogs->showSettingPicker<int>(
        title, all, int(c.read(ConfigOptions::region)),
        [texts](const int& i) { return present(EnumInfo<Region>::values[std::size_t(i)], lookupIn(*texts)); },
        [container] { resetRegion(*container); }, true);
    const std::optional<int> chosen = co_await picking;
    if (!chosen) co_return;
    changeRegion(*container, EnumInfo<Region>::values[std::size_t(*chosen)]);
}

// Awaits the task and lets its bool go, which gives the plain Task<> that startDetached gets in
// this file. The task is taken by value and so lives in this coroutine's frame until it ends.
QCoro::Task<> runAndDrop(QCoro::Task<bool> task) { co_await task; }

}  // namespace

// ---- page ----------------------------------------------------------------------------------------

RoutingOptionsPage::RoutingOptionsPage(state::Container& container, std::optional<QString> routeRule, Navigation nav,
                                       QWidget* parent)
    : QWidget(parent), _container(container), _routeRule(std::move(routeRule)), _nav(std::move(nav)) {
    auto* column = ui::setUpPage(this, QStringLiteral("RoutingOptionsPage"));
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(16, 0, 8, 8);
    if (_nav.back) bar->addWidget(ui::makeBackButton(this, _nav.back));
    _title = ui::makePageTitle(this);
    bar->addWidget(_title, 1);
    // Also fills in _menu through the pointer, so it has to run before _menu is used.
    _more = ui::makeOptionsButton(this, &_menu);
    _menu->setObjectName(QStringLiteral("rulesMenu"));
    connect(_menu, &QMenu::aboutToShow, this, [this] { menu(); });
    bar->addWidget(_more);
    column->addLayout(bar);

    // The rule area: the list (or the empty text), the action button and the section's tab.
    _area = new QWidget(this);
    _area->setObjectName(QStringLiteral("ruleArea"));
    auto* areaLayout = new QVBoxLayout(_area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    _body = new QStackedWidget(_area);
    _empty = new QLabel(_body);
    _empty->setObjectName(QStringLiteral("emptyRules"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);
    _empty->setContentsMargins(24, 0, 24, 0);
    _empty->setProperty("role", QStringLiteral("hint"));
    _body->addWidget(_empty);
    _model = new RulesListModel(this);
    _delegate = new RuleTileDelegate(this);
    // Single rules are addressed by their list_order. Changes go to the notifier, not to the
    // model; render refills the model when the changed rules come back.
    RuleListView::Actions actions;
    actions.open = [this](const config::Rule& rule) {
        if (_nav.goNamed) _nav.goNamed(QStringLiteral("rule"), {{QStringLiteral("orderId"), QString::number(rule.list_order())}});
    };
    actions.askDelete = [this](const config::Rule& rule) { askDelete(rule); };
    actions.setEnabled = [this](const config::Rule& rule, bool on) { rules()->updateEnabled(on, rule.list_order()); };
    actions.reorder = [this](int from, int to) { rules()->reorder(from, to); };
    actions.deleteText = [this] { return _texts ? _texts->pages().settings().routing().routeRule().delete_() : QString(); };
    _list = new RuleListView(_model, _delegate, std::move(actions), _body);
    _body->addWidget(_list);
    areaLayout->addWidget(_body);
    // The action button and the tab are children of the area but not in its layout, so they float
    // over the list and placeOverlays has to set their geometry.
    _fab = new ExpandableFab(_area);
    _tab = new TintedButton(_area);
    _tab->setObjectName(QStringLiteral("generalTab"));
    _tab->setProperty("role", QStringLiteral("generalTab"));
    _tab->setFixedHeight(kTabHeight);
    _tab->setIconSize(QSize(16, 16));
    // The click only flips the preference; the section moves when the observer below hears of the
    // new value.
    connect(_tab, &QPushButton::clicked, this, [this] {
        _container.notifier(Preferences::showRouteGeneralOptions)->update(!_container.read(Preferences::showRouteGeneralOptions));
    });
    // The area can change height while the page keeps its size, for instance while the options
    // section slides, and the page's own resizeEvent would miss that.
    _area->installEventFilter(this);
    column->addWidget(_area, 1);

    // The general options.
    _general = new QWidget(this);
    _general->setObjectName(QStringLiteral("generalOptions"));
    // One animation for the page's whole life, restarted from the block's height on each toggle.
    _generalAnimation = new QVariantAnimation(this);
    _generalAnimation->setObjectName(QStringLiteral("generalAnimation"));
    _generalAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    // Ignores values reported outside a run: setting new start and end values can already announce
    // one, and that would change the section's height before the animation starts.
    connect(_generalAnimation, &QVariantAnimation::valueChanged, _general, [this](const QVariant& v) {
        if (_generalAnimation->state() == QAbstractAnimation::Running) _general->setMaximumHeight(v.toInt());
    });
    // Reached when a run gets to its end, not when stop() cuts it short. An open section has its
    // limit lifted so that it can grow later, say with longer texts; a closed one is hidden as
    // well.
    connect(_generalAnimation, &QVariantAnimation::finished, this, [this] {
        _general->setMaximumHeight(_generalShown ? QWIDGETSIZE_MAX : 0);
        _general->setVisible(_generalShown);
    });
    auto* general = new QVBoxLayout(_general);
    general->setContentsMargins(0, 0, 0, 0);
    general->setSpacing(0);
    auto* line = new QWidget(_general);
    line->setProperty("role", QStringLiteral("generalBar"));
    line->setAttribute(Qt::WA_StyledBackground);
    line->setFixedHeight(4);
    general->addWidget(line);
    auto* tiles = new QVBoxLayout();
    tiles->setContentsMargins(8, 8, 8, 8);
    tiles->setSpacing(4);
    state::Container* c = &container;
    const auto regionTitle = QStringLiteral("pages.settings.routing.generalOptions.region");
    auto* region = new OptionTile(
        container, regionTitle, QStringLiteral("place"),
        [c](const Translations& t) {
            const Region r = c->read(ConfigOptions::region);
            return present(r, lookupIn(t));
        },
        [c, regionTitle] { startDetached(pickRegion(*c, ui::textAt(*c->read(ui::dialogNotifierProvider)->texts(), regionTitle))); },
        _general);
    region->setObjectName(QStringLiteral("regionTile"));
    region->addFlag();
    const auto balancerTitle = QStringLiteral("pages.settings.routing.generalOptions.balancerStrategy.title");
    auto* balancer = new OptionTile(
        container, balancerTitle, QStringLiteral("balance"),
        [c](const Translations& t) { return present(c->read(singbox::ConfigOptions::balancerStrategy), lookupIn(t)); },
        [c, balancerTitle] {
            startDetached(pickOption<BalancerStrategy>(
                *c, ui::textAt(*c->read(ui::dialogNotifierProvider)->texts(), balancerTitle), singbox::ConfigOptions::balancerStrategy));
        },
        _general);
    balancer->setObjectName(QStringLiteral("balancerTile"));
    auto* resolve = new OptionTile(
        container, QStringLiteral("pages.settings.routing.generalOptions.resolveDestination"), QStringLiteral("find_replace"),
        {}, [c] {
            const auto pref = c->notifier(singbox::ConfigOptions::resolveDestination);
            pref->update(!c->read(singbox::ConfigOptions::resolveDestination));
        },
        _general);
    resolve->setObjectName(QStringLiteral("resolveDestinationTile"));
    resolve->addSwitch(QStringLiteral("resolveDestinationSwitch"));
    const auto ipv6Title = QStringLiteral("pages.settings.routing.generalOptions.ipv6Route");
    auto* ipv6 = new OptionTile(
        container, ipv6Title, QStringLiteral("looks_6"),
        [c](const Translations& t) { return present(c->read(singbox::ConfigOptions::ipv6Mode), lookupIn(t)); },
        [c, ipv6Title] {
            startDetached(pickOption<IPv6Mode>(*c, ui::textAt(*c->read(ui::dialogNotifierProvider)->texts(), ipv6Title),
                                                        singbox::ConfigOptions::ipv6Mode));
        },
        _general);
    ipv6->setObjectName(QStringLiteral("ipv6Tile"));
    // The order matters: `reload` below takes the tile with the switch from index 2.
    _tiles = {region, balancer, resolve, ipv6};
    for (PrefTile* tile : _tiles) tiles->addWidget(tile);
    general->addLayout(tiles);
    column->addWidget(_general);

    // Refreshes the whole set whichever option changed. The casts hold only while _tiles contains
    // nothing but OptionTile objects.
    const auto reload = [this] {
        for (PrefTile* tile : _tiles) static_cast<OptionTile*>(tile)->reload();
        static_cast<OptionTile*>(_tiles[2])->toggle()->setChecked(_container.read(singbox::ConfigOptions::resolveDestination));
    };
    state::observe(this, container, ConfigOptions::region, [reload](const auto&, const auto&) { reload(); });
    state::observe(this, container, singbox::ConfigOptions::balancerStrategy, [reload](const auto&, const auto&) { reload(); });
    state::observe(this, container, singbox::ConfigOptions::resolveDestination, [reload](const auto&, const auto&) { reload(); });
    state::observe(this, container, singbox::ConfigOptions::ipv6Mode, [reload](const auto&, const auto&) { reload(); });
    state::observe(this, container, Preferences::showRouteGeneralOptions, [this](const auto&, bool shown) {
        // The first value is applied at once because _generalKnown is still false; the toggles
        // after it animate.
        showGeneral(shown, _generalKnown);
        _generalKnown = true;
    });
    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        if (!next.hasValue()) return;
        _texts = next.requireValue();
        _delegate->setTexts(_texts);
        retranslate();
    });
    state::observe(this, container, rulesNotifierProvider, [this](const auto&, const RuleList& list) { render(list); });
}

std::shared_ptr<RulesNotifier> RoutingOptionsPage::rules() const { return _container.notifier(rulesNotifierProvider); }

void RoutingOptionsPage::retranslate() {
    if (!_texts) return;
    const auto& routing = _texts->pages().settings().routing();
    _title->setText(routing.title());
    _empty->setText(routing.routeRule().empty());
    _tab->setText(routing.generalOptions().title());
    _more->setAccessibleName(ui::textAt(*_texts, u"common.showMore"));
    std::vector<ExpandableFab::Item> items;
    // "new" is no number, so orderIdFromParam turns it into an empty order id, which stands for a
    // new rule.
    items.push_back({QStringLiteral("rule"), routing.routeRule().create(), [this] {
                         if (_nav.goNamed) _nav.goNamed(QStringLiteral("rule"), {{QStringLiteral("orderId"), QStringLiteral("new")}});
                     }});
    items.push_back({QStringLiteral("list"), routing.predefinedRules().title(), [this] {
                         if (_nav.showPredefinedRules) _nav.showPredefinedRules();
                     }});
    _fab->setItems(std::move(items));
    _list->viewport()->update();
    // The tab's width comes from its text and may have changed.
    placeOverlays();
}

void RoutingOptionsPage::render(const RuleList& list) {
    _model->setRules(list.rules);
    _body->setCurrentWidget(list.rules.empty() ? static_cast<QWidget*>(_empty) : _list);
}

// Refills the menu from nothing on each call, so repeated calls don't pile up entries. Without
// texts it stays empty. No rules give the two imports alone; one rule or more adds two exports and
// the reset.
QMenu* RoutingOptionsPage::menu() {
    _menu->clear();
    if (!_texts) return _menu;
    const auto& options = _texts->pages().settings().routing().routeRule().options();
    const auto add = [this](const QString& name, const QString& text, std::function<void()> run) {
        QAction* action = _menu->addAction(text, this, std::move(run));
        action->setObjectName(name);
    };
    const auto task = [this](QCoro::Task<bool> (RulesNotifier::*op)()) {
        return [this, op] {
            const auto notifier = rules();
            startDetached(runAndDrop(((*notifier).*op)()));
        };
    };
    add(QStringLiteral("importClipboard"), options.import_().clipboard(), task(&RulesNotifier::importRulesFromClipboard));
    add(QStringLiteral("importFile"), options.import_().file(), task(&RulesNotifier::importRulesFromJsonFile));
    if (_model->rowCount() > 0) {
        _menu->addSeparator();
        add(QStringLiteral("exportClipboard"), options.export_().clipboard(), task(&RulesNotifier::exportJsonToClipboard));
        add(QStringLiteral("exportFile"), options.export_().file(), task(&RulesNotifier::saveRulesAsJsonFile));
        _menu->addSeparator();
        add(QStringLiteral("resetRules"), options.reset(), [this] { rules()->resetRules(); });
    }
    return _menu;
}

void RoutingOptionsPage::askDelete(const config::Rule& rule) {
    if (!_texts) return;
    const auto& texts = _texts->dialogs().confirmation().routeRule().delete_();
    // `ask` is gone when askDelete returns, while the question may still be open, so the coroutine
    // can't lean on captures. What it needs is passed by value and kept in its frame, with the
    // container as the one reference.
    auto ask = [](state::Container& c, QString title, QString message, QString confirm, std::uint32_t order,
                  QPointer<RoutingOptionsPage> page) -> QCoro::Task<> {
        auto asked = c.read(ui::dialogNotifierProvider)->showConfirmation(title, message, confirm);
        const bool confirmed = co_await asked;
        // A page closed in the meantime leaves the pointer null, and the rule is then kept even if
        // the answer was yes.
        if (confirmed && page) c.notifier(rulesNotifierProvider)->deleteRule(order);
    };
    startDetached(ask(_container, texts.title(), texts.msg(QString::fromStdString(rule.name())), ui::textAt(*_texts, u"common.delete"),
                      rule.list_order(), QPointer<RoutingOptionsPage>(this)));
}

// Brings the section to the wanted state, at once or by sliding. A toggle halfway starts from the
// height reached: with 240 pixels in full and 100 on screen, closing runs from 100 to 0 and
// opening from 100 to 240.
void RoutingOptionsPage::showGeneral(bool shown, bool animate) {
    _generalShown = shown;
    static_cast<TintedButton*>(_tab)->setIconName(shown ? QStringLiteral("keyboard_arrow_down") : QStringLiteral("keyboard_arrow_up"), 16);
    // Ends a running slide before its values change. Stopping short of the end emits no finished
    // signal, so the old run can't hide or release the section.
    _generalAnimation->stop();
    const int full = _general->sizeHint().height();
    const int ms = animate ? ui::Animations::ms(kGeneralAnimation) : 0;
    // Also taken when ui::Animations::ms gives 0. The end state is set here because no finished
    // signal will follow.
    if (ms == 0) {
        _general->setMaximumHeight(shown ? QWIDGETSIZE_MAX : 0);
        _general->setVisible(shown);
        return;
    }
    _general->setVisible(true);
    _generalAnimation->setDuration(ms);
    _generalAnimation->setStartValue(_general->height());
    _generalAnimation->setEndValue(shown ? full : 0);
    _generalAnimation->start();
}

// The order of raising decides what lies on top: the action button's widget covers the whole area,
// so the tab is raised after it to stay reachable. In an area of 400 by 600 with a width hint of
// 96, the tab is 120 wide at x 140, y 568.
void RoutingOptionsPage::placeOverlays() {
    _fab->setGeometry(_area->rect());
    _fab->raise();
    const int w = _tab->sizeHint().width() + 24;
    _tab->setGeometry((_area->width() - w) / 2, _area->height() - kTabHeight, w, kTabHeight);
    _tab->raise();
}

void RoutingOptionsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlays();
}

bool RoutingOptionsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _area && event->type() == QEvent::Resize) placeOverlays();
    return QWidget::eventFilter(watched, event);
}

void RoutingOptionsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeOverlays();
    _fab->close();
    if (_linkHandled) return;
    // Set before the import is even scheduled, so showing the page again can't import the same
    // link twice.
    _linkHandled = true;
    if (!_routeRule) return;
    // After the first frame, once, and only while the page is still shown.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || !_routeRule) return;
        const auto notifier = rules();
        startDetached(runAndDrop(notifier->importRulesFromDeepLink(*_routeRule)));
    });
}

}  // namespace zarvo

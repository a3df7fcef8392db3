#include "features/route_rules/overview/routing_options_page.h"

#include "core/localization/translations_provider.h"
#include "core/preferences/preferences.h"
#include "core/state/view_subscription.h"
#include "features/common/widget/general_pref_tiles.h"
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
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <chrono>
#include <cmath>
#include <numbers>

namespace zarvo {

namespace {

constexpr std::chrono::milliseconds kFabAnimation{ExpandableFab::kDurationMs};
constexpr std::chrono::milliseconds kGeneralAnimation{300};
constexpr int kFabSize = 56;
constexpr int kTabHeight = 32;

// The main button: a plus turned by up to 135 degrees as the menu opens.
class FabButton final : public QPushButton {
public:
    explicit FabButton(QWidget* parent) : QPushButton(parent) {}
    void setTurn(double radians) {
        _turn = radians;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(rect().center() + QPointF(0.5, 0.5));
        painter.rotate(_turn * 180.0 / std::numbers::pi);
        ui::Icons::icon(QStringLiteral("add"), palette().color(QPalette::ButtonText), 24).paint(&painter, QRect(-12, -12, 24, 24));
    }

private:
    double _turn = 0;
};

// An item's row: presses on it (its label) do nothing and do not reach the scrim.
class FabItemRow final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
};

double easeOutCubic(double t) { return 1.0 - std::pow(1.0 - t, 3.0); }

// A general option's tile: a title, the current value's text, an icon; a tap runs `pick`.
class OptionTile final : public PrefTile {
public:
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
        const auto code = countryCodeOfTitle(shown);
        if (code) _flag->setCountry(*code, std::nullopt);
        _flag->setVisible(code.has_value());
    }

private:
    std::function<QString(const Translations&)> _value;
    QCheckBox* _switch = nullptr;
    IPCountryFlag* _flag = nullptr;
};

TextLookup lookupIn(const Translations& t) {
    return [&t](const QString& key) { return ui::textAt(t, key, key); };
}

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
    auto picking = dialogs->template showSettingPicker<int>(
        title, positionsOf<E>(), int(c.read(pref)),
        [texts](const int& i) { return present(static_cast<E>(i), lookupIn(*texts)); },
        [notifier, after] {
            notifier->reset();
            if (after) after();
        });
    const std::optional<int> chosen = co_await picking;
    if (!chosen) co_return;
    notifier->update(static_cast<E>(*chosen));
    if (after) after();
}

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

QCoro::Task<> runAndDrop(QCoro::Task<bool> task) { co_await task; }

}  // namespace

// ---- expandable button ---------------------------------------------------------------------------

ExpandableFab::ExpandableFab(QWidget* area) : QWidget(area) {
    setObjectName(QStringLiteral("expandableFab"));
    auto* main = new FabButton(this);
    main->setObjectName(QStringLiteral("fabMain"));
    main->setProperty("role", QStringLiteral("fab"));
    main->setFixedSize(kFabSize, kFabSize);
    _main = main;
    connect(_main, &QPushButton::clicked, this, &ExpandableFab::toggle);
    // One animation for the fab's whole life, restarted from where it stands on each toggle.
    _controller = new QVariantAnimation(this);
    _controller->setObjectName(QStringLiteral("fabAnimation"));
    connect(_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (_controller->state() == QAbstractAnimation::Running) setValue(v.toDouble());
    });
    setGeometry(area->rect());
    setValue(0);
}

void ExpandableFab::setItems(std::vector<Item> items) {
    const bool sameShape = items.size() == _items.size();
    _items = std::move(items);
    if (!sameShape) {
        for (QWidget* row : _rows) delete row;
        _rows.clear();
        for (std::size_t i = 0; i < _items.size(); ++i) {
            auto* row = new FabItemRow(this);
            row->setObjectName(QStringLiteral("fabItem%1").arg(i));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(12);
            auto* label = new QLabel(row);
            label->setObjectName(QStringLiteral("fabLabel"));
            label->setProperty("role", QStringLiteral("fabLabel"));
            auto* button = new TintedButton(row);
            button->setObjectName(QStringLiteral("fabButton"));
            button->setProperty("role", QStringLiteral("fabItem"));
            button->setFixedSize(48, 40);
            button->setIconSize(QSize(24, 24));
            // Label first and button second, read left to right in either direction.
            row->setLayoutDirection(Qt::LeftToRight);
            line->addWidget(label);
            line->addWidget(button);
            connect(button, &QPushButton::clicked, this, [this, i] {
                close();
                if (i < _items.size() && _items[i].action) _items[i].action();
            });
            row->setGraphicsEffect(new QGraphicsOpacityEffect(row));
            _rows.push_back(row);
        }
    }
    for (std::size_t i = 0; i < _items.size(); ++i) {
        itemLabel(int(i))->setText(_items[i].label);
        auto* button = static_cast<TintedButton*>(itemButton(int(i)));
        button->setIconName(_items[i].icon);
        button->setAccessibleName(_items[i].label);
    }
    relayout();
}

QPushButton* ExpandableFab::itemButton(int i) const {
    return i >= 0 && i < int(_rows.size()) ? _rows[std::size_t(i)]->findChild<QPushButton*>(QStringLiteral("fabButton")) : nullptr;
}

QLabel* ExpandableFab::itemLabel(int i) const {
    return i >= 0 && i < int(_rows.size()) ? _rows[std::size_t(i)]->findChild<QLabel*>(QStringLiteral("fabLabel")) : nullptr;
}

void ExpandableFab::toggle() {
    _open = !_open;
    animateTo(_open ? 1.0 : 0.0);
}

void ExpandableFab::close() {
    if (!_open) return;
    _open = false;
    animateTo(0.0);
}

void ExpandableFab::animateTo(double target) {
    _controller->stop();
    const int ms = ui::Animations::ms(kFabAnimation);
    if (ms == 0) {
        setValue(target);
        return;
    }
    _controller->setDuration(int(ms * std::abs(target - _value)) + 1);
    _controller->setStartValue(_value);
    _controller->setEndValue(target);
    _controller->start();
}

void ExpandableFab::setValue(double value) {
    _value = value;
    static_cast<FabButton*>(_main)->setTurn(0.75 * std::numbers::pi * value);
    relayout();
    update();
}

void ExpandableFab::relayout() {
    const bool rtl = isRightToLeft();
    _main->move(rtl ? 16 : width() - 16 - kFabSize, height() - 16 - kFabSize);
    const int n = int(_rows.size());
    for (int i = 0; i < n; ++i) {
        QWidget* row = _rows[std::size_t(i)];
        row->adjustSize();
        const double start = (n - 1 - i) * 0.1;
        const double end = std::min(start + 0.6, 1.0);
        const double t = easeOutCubic(std::clamp((_value - start) / (end - start), 0.0, 1.0));
        static_cast<QGraphicsOpacityEffect*>(row->graphicsEffect())->setOpacity(t);
        const int bottom = height() - (84 + 52 * i);
        row->move(rtl ? 20 : width() - 20 - row->width(), bottom - row->height() + int(std::lround((1.0 - t) * 20)));
        row->setVisible(t > 0);
    }
    // Closed, only the main button takes the pointer; otherwise the scrim covers the area.
    if (_value <= 0 && !_open)
        setMask(QRegion(_main->geometry()));
    else
        clearMask();
}

void ExpandableFab::paintEvent(QPaintEvent*) {
    if (_value <= 0) return;
    QPainter painter(this);
    painter.fillRect(rect(), ui::withAlpha(ui::schemeOfPalette(palette()).scrim, int(std::lround(255 * 0.5 * _value))));
}

void ExpandableFab::mousePressEvent(QMouseEvent* event) {
    // A press on the scrim closes the menu.
    if (_open) close();
    event->accept();
}

bool ExpandableFab::event(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::Resize) relayout();
    return QWidget::event(event);
}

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
    RuleListView::Actions actions;
    actions.open = [this](const config::Rule& rule) {
        if (_nav.goNamed) _nav.goNamed(QStringLiteral("rule"), {{QStringLiteral("orderId"), QString::number(rule.list_order())}});
    };
    actions.askDelete = [this](const config::Rule& rule) { askDelete(rule); };
    actions.setEnabled = [this](const config::Rule& rule, bool on) { rules()->updateEnabled(on, int(rule.list_order())); };
    actions.reorder = [this](int from, int to) { rules()->reorder(from, to); };
    actions.deleteText = [this] { return _texts ? _texts->pages().settings().routing().routeRule().delete_() : QString(); };
    _list = new RuleListView(_model, _delegate, std::move(actions), _body);
    _body->addWidget(_list);
    areaLayout->addWidget(_body);
    _fab = new ExpandableFab(_area);
    _tab = new TintedButton(_area);
    _tab->setObjectName(QStringLiteral("generalTab"));
    _tab->setProperty("role", QStringLiteral("generalTab"));
    _tab->setFixedHeight(kTabHeight);
    _tab->setIconSize(QSize(16, 16));
    connect(_tab, &QPushButton::clicked, this, [this] {
        _container.notifier(Preferences::showRouteGeneralOptions)->update(!_container.read(Preferences::showRouteGeneralOptions));
    });
    _area->installEventFilter(this);
    column->addWidget(_area, 1);

    // The general options.
    _general = new QWidget(this);
    _general->setObjectName(QStringLiteral("generalOptions"));
    // One animation for the page's whole life, restarted from the block's height on each toggle.
    _generalAnimation = new QVariantAnimation(this);
    _generalAnimation->setObjectName(QStringLiteral("generalAnimation"));
    _generalAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(_generalAnimation, &QVariantAnimation::valueChanged, _general, [this](const QVariant& v) {
        if (_generalAnimation->state() == QAbstractAnimation::Running) _general->setMaximumHeight(v.toInt());
    });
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
    _tiles = {region, balancer, resolve, ipv6};
    for (PrefTile* tile : _tiles) tiles->addWidget(tile);
    general->addLayout(tiles);
    column->addWidget(_general);

    const auto reload = [this] {
        for (PrefTile* tile : _tiles) static_cast<OptionTile*>(tile)->reload();
        static_cast<OptionTile*>(_tiles[2])->toggle()->setChecked(_container.read(singbox::ConfigOptions::resolveDestination));
    };
    state::observe(this, container, ConfigOptions::region, [reload](const auto&, const auto&) { reload(); });
    state::observe(this, container, singbox::ConfigOptions::balancerStrategy, [reload](const auto&, const auto&) { reload(); });
    state::observe(this, container, singbox::ConfigOptions::resolveDestination, [reload](const auto&, const auto&) { reload(); });
    state::observe(this, container, singbox::ConfigOptions::ipv6Mode, [reload](const auto&, const auto&) { reload(); });
    state::observe(this, container, Preferences::showRouteGeneralOptions, [this](const auto&, bool shown) {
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
    items.push_back({QStringLiteral("rule"), routing.routeRule().create(), [this] {
                         if (_nav.goNamed) _nav.goNamed(QStringLiteral("rule"), {{QStringLiteral("orderId"), QStringLiteral("new")}});
                     }});
    items.push_back({QStringLiteral("list"), routing.predefinedRules().title(), [this] {
                         if (_nav.showPredefinedRules) _nav.showPredefinedRules();
                     }});
    _fab->setItems(std::move(items));
    _list->viewport()->update();
    placeOverlays();
}

void RoutingOptionsPage::render(const RuleList& list) {
    _model->setRules(list.rules);
    _body->setCurrentWidget(list.rules.empty() ? static_cast<QWidget*>(_empty) : _list);
}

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
    auto ask = [](state::Container& c, QString title, QString message, QString confirm, int order,
                  QPointer<RoutingOptionsPage> page) -> QCoro::Task<> {
        auto asked = c.read(ui::dialogNotifierProvider)->showConfirmation(title, message, confirm);
        const bool confirmed = co_await asked;
        if (confirmed && page) c.notifier(rulesNotifierProvider)->deleteRule(order);
    };
    startDetached(ask(_container, texts.title(), texts.msg(QString::fromStdString(rule.name())), ui::textAt(*_texts, u"common.delete"),
                      int(rule.list_order()), QPointer<RoutingOptionsPage>(this)));
}

void RoutingOptionsPage::showGeneral(bool shown, bool animate) {
    _generalShown = shown;
    static_cast<TintedButton*>(_tab)->setIconName(shown ? QStringLiteral("keyboard_arrow_down") : QStringLiteral("keyboard_arrow_up"), 16);
    _generalAnimation->stop();
    const int full = _general->sizeHint().height();
    const int ms = animate ? ui::Animations::ms(kGeneralAnimation) : 0;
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

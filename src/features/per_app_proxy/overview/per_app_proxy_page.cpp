/*
 * Shows the installed applications with their per-app proxy ticks, and lets the user search,
 * filter, change the mode, and import, export or clear the selections. Two inputs arrive
 * independently, the application lists and the selections of the current list, and `recompute`
 * joins them into the model once both are there. A mode change moves the page's subscription to
 * another member of the notifier family. User actions go to the member that fits the mode at that
 * moment, and their results return through the subscription. Preferences, region, translations and
 * the loading flag are observed to keep buttons, texts and icons current.
 */
#include "features/per_app_proxy/overview/per_app_proxy_page.h"

#include "core/localization/translations_provider.h"
#include "core/preferences/config_options.h"
#include "core/preferences/preferences.h"
#include "core/state/view_subscription.h"
#include "features/per_app_proxy/model/pkg_flag.h"
#include "features/per_app_proxy/notifier/per_app_actions.h"
#include "features/per_app_proxy/notifier/per_app_proxy_notifier.h"
#include "features/per_app_proxy/widget/app_list_model.h"
#include "features/per_app_proxy/widget/app_list_view.h"
#include "ui/sliver_error_body_placeholder.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/toolkit_labels.h"
#include "ui/texts.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widget/page_frame.h"
#include "ui/widget/progress_ring.h"
#include "utils/detached_task.h"

#include <QActionGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

#include <chrono>

namespace zarvo {

namespace {

using namespace std::chrono_literals;

// Imports after the user confirms that the selections may be replaced.
QCoro::Task<> confirmAndImport(state::Container* container, std::shared_ptr<PerAppProxy> member, QString title, QString message,
                               bool fromFile) {
    // The member is held by this coroutine, so it remains valid while the dialog is open, even if
    // the page follows another list by then.
    const auto dialogs = container->read(ui::dialogNotifierProvider);
    auto asking = dialogs->showConfirmation(std::move(title), std::move(message));
    const bool confirmed = co_await asking;
    if (!confirmed) co_return;
    auto importing = fromFile ? member->importFile() : member->importClipboard();
    co_await importing;
}

// Being a coroutine parameter, the member is kept alive until the export ends.
QCoro::Task<> exportSelection(std::shared_ptr<PerAppProxy> member, bool toFile) {
    auto exporting = toFile ? member->exportFile() : member->exportClipboard();
    co_await exporting;
}

QToolButton* iconButton(QWidget* parent, const char* name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    return button;
}

// The text starts empty and `retranslate` fills it in, finding the action by its object name. A
// renamed entry must therefore be renamed there too.
QAction* addEntry(QMenu* menu, const char* name, std::function<void()> run) {
    QAction* action = menu->addAction(QString());
    action->setObjectName(QString::fromLatin1(name));
    QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] { run(); });
    return action;
}

}  // namespace

PerAppProxyPage::PerAppProxyPage(state::Container& container, Navigation navigation, QWidget* parent)
    : QWidget(parent), _container(container), _nav(std::move(navigation)) {
    auto* column = ui::setUpPage(this, QStringLiteral("PerAppProxyPage"));
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);
    // All three bars sit in the column permanently; `setSearching` decides which of them are
    // visible.
    column->addWidget(buildNormalBar());
    column->addWidget(buildSearchBar());
    column->addWidget(buildLowerBar());

    _body = new QStackedWidget(this);
    _body->setObjectName(QStringLiteral("perAppBody"));
    auto* loading = new QWidget(_body);
    loading->setObjectName(QStringLiteral("appsLoading"));
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new ui::ProgressRing(40, loading), 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);
    // The order of the pages matters: `recompute` selects loading as index 0 and the list as index
    // 1, while the error page is chosen by its pointer.
    _body->addWidget(loading);
    _model = new AppListModel(this);
    state::Container* c = &container;
    _list = new AppListView(_model, [this, c](const QString& packageName) {
        // The member is looked up at the tap, not when the view is made, so a tap acts on the list
        // of the current mode.
        const auto member = c->notifier(perAppProxyProvider(listModeOf(_mode)));
        runPerAppAction(*c, member->updatePkg(packageName), false);
    }, _body);
    _body->addWidget(_list);
    // A list that cannot be made: the error's text.
    _error = new SliverErrorBodyPlaceholder(QString(), QStringLiteral("error"), _body);
    _body->addWidget(_error);
    column->addWidget(_body, 1);

    // Both floating buttons are children of the page but not in its layout, so that they can lie
    // over the list; `placeFab` positions them.
    _autoFab = new QPushButton(this);
    _autoFab->setObjectName(QStringLiteral("autoSelectionButton"));
    _autoFab->setProperty("role", QStringLiteral("fab"));
    _autoFab->setFixedHeight(56);
    _autoFab->setIconSize(QSize(24, 24));
    connect(_autoFab, &QPushButton::clicked, this, [this] {
        // Nothing opens while the mode has no list, or when the navigation came without this
        // callback.
        if (const auto list = listModeOf(_mode); list && _nav.showAutoAppsSelection) _nav.showAutoAppsSelection(*list);
    });
    _topFab = new QPushButton(this);
    _topFab->setObjectName(QStringLiteral("scrollToTop"));
    _topFab->setProperty("role", QStringLiteral("fab"));
    _topFab->setFixedSize(56, 56);
    _topFab->setIconSize(QSize(24, 24));
    connect(_topFab, &QPushButton::clicked, this, [this] {
        auto* bar = _list->verticalScrollBar();
        // The animation belongs to the scroll bar and deletes itself when it stops, so no pointer
        // to it needs keeping.
        auto* scroll = new QPropertyAnimation(bar, "value", bar);
        scroll->setDuration(ui::Animations::ms(500ms));
        scroll->setEasingCurve(QEasingCurve::OutCubic);
        scroll->setEndValue(0);
        scroll->start(QAbstractAnimation::DeleteWhenStopped);
    });
    connect(_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int position) {
        const bool show = position > kScrollTopFrom;
        // The signal comes for every scroll step, but the buttons need work only when the position
        // crosses the threshold.
        if (show == _showScrollTop) return;
        _showScrollTop = show;
        updateFab();
    });

    // Needs the `_menu` that `buildNormalBar` obtained from the options button.
    buildMenu();
    setSearching(false);
    loadApps();
    // The observers are set up after the widgets, because their callbacks use the bars, the body,
    // the menu and the floating buttons.
    state::observe(this, container, Preferences::perAppProxyMode, [this](const auto&, PerAppProxyMode mode) { followMode(mode); });
    state::observe(this, container, ConfigOptions::region, [this](const auto&, const auto&) { updateFab(); });
    state::observe(this, container, Preferences::autoAppsSelectionRegion, [this](const auto&, const auto&) { updateFab(); });
    state::observe(this, container, appProxyLoadingProvider, [this](const auto&, bool loading) { _menuSlot->setCurrentIndex(loading ? 1 : 0); });
    state::observe(this, container, translationsProvider, [this](const auto&, const auto&) { retranslate(); });
    placeIcons();
    // A list whose time has come is fetched again.
    refreshAutoSelectionWhenDue(container);
}

QWidget* PerAppProxyPage::buildNormalBar() {
    _normalBar = new QWidget(this);
    _normalBar->setObjectName(QStringLiteral("normalBar"));
    auto* bar = new QHBoxLayout(_normalBar);
    bar->setContentsMargins(16, 0, 8, 8);
    // `_back` is made only when there is somewhere to go back to, which is why `retranslate` tests
    // it first.
    if (_nav.back) {
        _back = ui::makeBackButton(this, _nav.back);
        bar->addWidget(_back);
    }
    _title = ui::makePageTitle(this);
    bar->addWidget(_title, 1);
    _searchButton = iconButton(_normalBar, "search");
    connect(_searchButton, &QToolButton::clicked, this, [this] { setSearching(true); });
    bar->addWidget(_searchButton);
    // The slot has a fixed size, so the bar does not shift when the menu button (index 0) gives
    // way to the progress ring (index 1).
    _menuSlot = new QStackedWidget(_normalBar);
    _menuSlot->setFixedSize(40, 40);
    _more = ui::makeOptionsButton(this, &_menu);
    _menu->setObjectName(QStringLiteral("perAppMenu"));
    // Visibility and enabling are worked out on each opening, so the entries need no observers of
    // their own for region and mode.
    connect(_menu, &QMenu::aboutToShow, this, [this] { updateMenu(); });
    _menuSlot->addWidget(_more);
    auto* ring = new QWidget(_menuSlot);
    auto* ringLayout = new QVBoxLayout(ring);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    auto* progress = new ui::ProgressRing(32, ring);
    progress->setObjectName(QStringLiteral("menuProgress"));
    ringLayout->addWidget(progress, 0, Qt::AlignCenter);
    _menuSlot->addWidget(ring);
    bar->addWidget(_menuSlot);
    return _normalBar;
}

QWidget* PerAppProxyPage::buildSearchBar() {
    _searchBar = new QWidget(this);
    _searchBar->setObjectName(QStringLiteral("searchBar"));
    auto* bar = new QHBoxLayout(_searchBar);
    bar->setContentsMargins(16, 0, 16, 8);
    _closeSearch = iconButton(_searchBar, "closeSearch");
    connect(_closeSearch, &QToolButton::clicked, this, [this] { setSearching(false); });
    bar->addWidget(_closeSearch);
    _searchField = new QLineEdit(_searchBar);
    _searchField->setObjectName(QStringLiteral("searchField"));
    _searchField->setFrame(false);
    // Typing, deleting and the clearing done by `setSearching` all pass through here, which keeps
    // `_search` equal to the field's text.
    connect(_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        _search = text;
        recompute();
    });
    bar->addWidget(_searchField, 1);
    return _searchBar;
}

QWidget* PerAppProxyPage::buildLowerBar() {
    _lowerBar = new QScrollArea(this);
    _lowerBar->setObjectName(QStringLiteral("lowerBar"));
    _lowerBar->setFixedHeight(48);
    _lowerBar->setFrameShape(QFrame::NoFrame);
    _lowerBar->setWidgetResizable(true);
    _lowerBar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // When the window is too narrow for both buttons, the row scrolls sideways instead of
    // squeezing them.
    _lowerBar->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* row = new QWidget(_lowerBar);
    row->setObjectName(QStringLiteral("lowerBarRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 4, 16, 4);
    layout->setSpacing(8);
    _modeButton = new QPushButton(row);
    _modeButton->setObjectName(QStringLiteral("modeButton"));
    _modeButton->setProperty("role", QStringLiteral("outlinedBox"));
    _modeButton->setMinimumHeight(36);
    _modeMenu = new QMenu(_modeButton);
    _modeMenu->setObjectName(QStringLiteral("modeMenu"));
    // An action group is exclusive by default, so checking one mode unchecks the one before.
    auto* group = new QActionGroup(_modeMenu);
    for (const PerAppProxyMode mode : EnumInfo<PerAppProxyMode>::values) {
        QAction* action = addEntry(_modeMenu, "", [this, mode] { chooseMode(mode); });
        // Replaces the empty name given above. `followMode` and `retranslate` build the same
        // "mode." name to find the action.
        action->setObjectName(QStringLiteral("mode.") + EnumInfo<PerAppProxyMode>::name(mode));
        action->setCheckable(true);
        group->addAction(action);
    }
    // The menu opens below the button.
    connect(_modeButton, &QPushButton::clicked, this, [this] {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QPoint corner = rtl ? _modeButton->rect().bottomRight() : _modeButton->rect().bottomLeft();
        _modeMenu->popup(_modeButton->mapToGlobal(corner));
    });
    layout->addWidget(_modeButton);
    _hideSysApps = new QPushButton(row);
    _hideSysApps->setObjectName(QStringLiteral("hideSysApps"));
    _hideSysApps->setProperty("role", QStringLiteral("outlinedBox"));
    _hideSysApps->setCheckable(true);
    _hideSysApps->setMinimumHeight(36);
    // Both application lists are kept, so toggling just picks the other one and needs no new
    // listing.
    connect(_hideSysApps, &QPushButton::toggled, this, [this](bool on) {
        _hideSystem = on;
        placeIcons();
        recompute();
    });
    layout->addWidget(_hideSysApps);
    layout->addStretch(1);
    _lowerBar->setWidget(row);
    return _lowerBar;
}

void PerAppProxyPage::buildMenu() {
    state::Container* c = &_container;
    // Evaluated when an entry is triggered, so the menu can be built once and still act on the
    // list of the mode then in force.
    const auto member = [this, c] { return c->notifier(perAppProxyProvider(listModeOf(_mode))); };
    QMenu* imports = _menu->addMenu(QString());
    imports->setObjectName(QStringLiteral("importMenu"));
    addEntry(imports, "import.clipboard", [c, member] {
        // The shared pointer keeps the texts alive while the references into them are used; the
        // coroutine receives its strings by value.
        const auto texts = c->read(ui::dialogNotifierProvider)->texts();
        startDetached(confirmAndImport(c, member(), texts->common().msg().import_().confirm(),
                                       texts->dialogs().confirmation().perAppProxy().import_().msg(), false));
    });
    addEntry(imports, "import.file", [c, member] {
        const auto texts = c->read(ui::dialogNotifierProvider)->texts();
        const auto& options = texts->pages().settings().routing().generalOptions().perAppProxy().options();
        startDetached(confirmAndImport(c, member(), options.import_().file(), options.import_().msg(), true));
    });
    QMenu* exports = _menu->addMenu(QString());
    exports->setObjectName(QStringLiteral("exportMenu"));
    addEntry(exports, "export.clipboard", [member] { startDetached(exportSelection(member(), false)); });
    addEntry(exports, "export.file", [member] { startDetached(exportSelection(member(), true)); });
    addEntry(_menu, "share", [c, member] { runPerAppAction(*c, member()->shareOnGithub()); });
    _menu->addSeparator();
    addEntry(_menu, "clear", [c, member] { runPerAppAction(*c, member()->clearAll(), false); });
}

void PerAppProxyPage::updateMenu() {
    const bool hasList = listModeOf(_mode).has_value();
    if (auto* share = _menu->findChild<QAction*>(QStringLiteral("share"))) {
        // The entry disappears for `Region::other`, but is merely greyed out when the mode has no
        // list.
        share->setVisible(_container.read(ConfigOptions::region) != Region::other);
        share->setEnabled(hasList);
    }
    if (auto* clear = _menu->findChild<QAction*>(QStringLiteral("clear"))) clear->setEnabled(hasList);
}

void PerAppProxyPage::retranslate() {
    const auto next = _container.read(translationsProvider);
    // Until translations are loaded the texts stay as they are; the observer in the constructor
    // calls again when they change.
    if (!next.hasValue()) return;
    const Translations& t = *next.requireValue();
    const auto& perApp = t.pages().settings().routing().generalOptions().perAppProxy();
    _title->setText(perApp.title());
    if (_back) {
        _back->setToolTip(t.pages().settings().routing().title());
        _back->setAccessibleName(_back->toolTip());
    }
    const QString search = QCoreApplication::translate("QPlatformTheme", "Search");
    _searchButton->setToolTip(search);
    _searchButton->setAccessibleName(search);
    _searchField->setPlaceholderText(search + QStringLiteral("..."));
    _closeSearch->setToolTip(ui::toolkitCancelLabel());
    _closeSearch->setAccessibleName(_closeSearch->toolTip());
    _more->setAccessibleName(t.common().showMore());
    // An action that is not found is skipped silently, so a mistyped name shows up as an entry
    // without text.
    const auto name = [](QMenu* menu, const char* objectName, const QString& text) {
        if (auto* a = menu->findChild<QAction*>(QString::fromLatin1(objectName))) a->setText(text);
    };
    auto* imports = _menu->findChild<QMenu*>(QStringLiteral("importMenu"));
    auto* exports = _menu->findChild<QMenu*>(QStringLiteral("exportMenu"));
    imports->setTitle(t.common().import_());
    exports->setTitle(t.common().export_());
    name(imports, "import.clipboard", perApp.options().import_().clipboard());
    name(imports, "import.file", perApp.options().import_().file());
    name(exports, "export.clipboard", perApp.options().export_().clipboard());
    name(exports, "export.file", perApp.options().export_().file());
    name(_menu, "share", perApp.options().shareToAll());
    name(_menu, "clear", perApp.options().clearAllSelections());
    for (const PerAppProxyMode mode : EnumInfo<PerAppProxyMode>::values)
        name(_modeMenu, qPrintable(QStringLiteral("mode.") + EnumInfo<PerAppProxyMode>::name(mode)), present(mode, t).first);
    // The button's text depends on the mode as well as the language, so `followMode` also calls
    // this method. With the mode off there is no list title and the button shows the arrow alone;
    // the tooltip still names the mode.
    const auto list = listModeOf(_mode);
    // The title of the list and a drop-down arrow.
    _modeButton->setText((list ? present(*list, t).second + QLatin1Char(' ') : QString()) + QChar(0x25BE));
    _modeButton->setToolTip(present(_mode, t).first);
    _modeButton->setAccessibleName(_modeButton->toolTip());
    _hideSysApps->setText(perApp.hideSysApps());
    _autoFab->setText(perApp.autoSelection().title());
    _topFab->setAccessibleName(perApp.autoSelection().title());
}

// The icons are drawn in palette colours, so they have to be made again after a palette change as
// well as after a change of state.
void PerAppProxyPage::placeIcons() {
    const QColor ink = palette().color(QPalette::WindowText);
    _searchButton->setIcon(ui::Icons::icon(QStringLiteral("search"), ink));
    _closeSearch->setIcon(ui::Icons::icon(QStringLiteral("close"), ink));
    _hideSysApps->setIcon(_hideSystem ? ui::Icons::icon(QStringLiteral("check"), ink, 18) : QIcon());
    const QColor onFab = palette().color(QPalette::ButtonText);
    // A stored region is what marks the automatic selection as on.
    const bool on = _container.read(Preferences::autoAppsSelectionRegion).has_value();
    _autoFab->setIcon(ui::Icons::icon(on ? QStringLiteral("toggle_on") : QStringLiteral("toggle_off"), onFab));
    _topFab->setIcon(ui::Icons::icon(QStringLiteral("arrow_upward"), onFab));
}

void PerAppProxyPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A palette change can arrive during construction. `_topFab` is the last of the buttons that
    // `placeIcons` touches to be created, so once it is set the others exist.
    if (event->type() == QEvent::PaletteChange && _topFab) placeIcons();
}

void PerAppProxyPage::followMode(PerAppProxyMode mode) {
    _mode = mode;
    for (QAction* action : _modeMenu->actions())
        action->setChecked(action->objectName() == QStringLiteral("mode.") + EnumInfo<PerAppProxyMode>::name(mode));
    retranslate();
    updateFab();
    const auto list = listModeOf(mode);
    // Two levels of optional: an empty outer one means nothing is followed yet, an empty inner one
    // means the mode without a list is followed. A page that starts with the mode off therefore
    // still subscribes, and a repeated mode does not subscribe twice.
    if (_followed && *_followed == list) return;
    _followed = list;
    // The old list's flags must go before the new member reports, or they would be compared and
    // shown as if they belonged to the new list.
    _selections.reset();
    _member = state::Subscription();
    _member = _container.listen(perAppProxyProvider(list),
                                [this](const auto&, const state::AsyncValue<PerAppSelections>& next) { onSelections(next); }, true);
    recompute();
}

void PerAppProxyPage::onSelections(const state::AsyncValue<PerAppSelections>& next) {
    // The value is taken from a data state alone, so any value that an error or loading state
    // might carry is ignored here.
    const PerAppSelections* value = next.isData() ? next.valueOrNull() : nullptr;
    if (const auto* error = next.errorOrNull(); error && !value) {
        // Forgetting the selections makes the next data count as a first value, and its full
        // `recompute` takes the page away from the error.
        _selections.reset();
        _error->setMessage(error->message);
        _body->setCurrentWidget(_error);
        return;
    }
    if (!value) {
        // While loading, the body needs switching only if selections had been there; otherwise it
        // already shows what it should.
        const bool had = _selections.has_value();
        _selections.reset();
        if (had) recompute();
        return;
    }
    if (!_selections) {
        _selections = *value;
        recompute();
        return;
    }
    // A bulk change works out the filtered and ordered list again. For a smaller one, such as a
    // single tap, only the flags are passed on and that list is left as it is.
    const bool bulk = isBulkChange(*_selections, *value);
    _selections = *value;
    if (bulk)
        recompute();
    else
        _model->setSelections(*_selections);
}

void PerAppProxyPage::loadApps() {
    listInstalledApps(_container, QPointer<QObject>(this), [this](bool includeSystem, std::vector<AppPackageInfo> apps) {
        // Slot 0 holds the list with system applications, slot 1 the one without; `recompute` uses
        // the same numbering.
        const std::size_t slot = includeSystem ? 0 : 1;
        _apps[slot] = std::move(apps);
        // A list that is not on display is just stored. With system applications shown, the
        // arrival of slot 1 changes nothing on screen.
        if (slot == (_hideSystem ? 1u : 0u)) recompute();
    });
}

void PerAppProxyPage::recompute() {
    const auto& apps = _apps[_hideSystem ? 1 : 0];
    // The applications and the selections may come in either order; whichever is last gets past
    // this test and fills the model.
    if (!_selections || !apps) {
        // A failed list stays shown until the selections come again.
        if (_selections || _body->currentWidget() != _error) _body->setCurrentIndex(0);
        return;
    }
    // One reset for the new order and its flags: no tile is signalled on its own.
    _model->setApps(perAppListValue(*apps, *_selections, _search), *_selections);
    _body->setCurrentIndex(1);
    _showScrollTop = false;
    updateFab();
}

void PerAppProxyPage::chooseMode(PerAppProxyMode mode) {
    // The callback is handed to a task that may outlast the page, so it holds a guarded pointer
    // and does nothing once the page is gone.
    QPointer<PerAppProxyPage> self(this);
    std::function<void()> close = [self] {
        if (self && self->_nav.back) self->_nav.back();
    };
    runPerAppAction(_container, changePerAppMode(_container, listModeOf(_mode), mode, std::move(close)), false);
}

void PerAppProxyPage::setSearching(bool on) {
    _searching = on;
    _normalBar->setVisible(!on);
    _lowerBar->setVisible(!on);
    _searchBar->setVisible(on);
    if (on) {
        _searchField->setFocus();
    } else if (!_searchField->text().isEmpty()) {
        // Clearing emits `textChanged`, whose handler empties `_search` and recomputes, so leaving
        // the search brings the whole list back without a further call.
        _searchField->clear();
    }
}

void PerAppProxyPage::updateFab() {
    if (!_autoFab) return;
    const bool other = _container.read(ConfigOptions::region) == Region::other;
    // The two buttons share one place, so at most one is visible: the arrow after scrolling down,
    // otherwise the automatic selection, and neither at the top when the region is
    // `Region::other`.
    _topFab->setVisible(_showScrollTop);
    _autoFab->setVisible(!_showScrollTop && !other);
    _autoFab->setEnabled(listModeOf(_mode).has_value());
    placeIcons();
    placeFab();
}

void PerAppProxyPage::placeFab() {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (QPushButton* fab : {_autoFab, _topFab}) {
        fab->adjustSize();
        // At least 56 wide, 16 from the edges. On a page of 400 by 800, a button whose hint is 180
        // wide goes to x = 400 - 16 - 180 = 204 and y = 800 - 16 - 56 = 728; right to left, x is
        // 16.
        const QSize size(std::max(fab->sizeHint().width(), 56), 56);
        fab->resize(size);
        const int x = rtl ? 16 : width() - 16 - size.width();
        fab->move(x, height() - 16 - size.height());
        // Keeps the button above the list, which is its sibling's child and fills the same area.
        fab->raise();
    }
}

void PerAppProxyPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout manages the floating buttons, so they must be moved to the new corner by hand.
    placeFab();
}

}  // namespace zarvo

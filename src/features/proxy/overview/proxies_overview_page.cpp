/*
 * Shows the outbound group as a grid of tiles and turns taps, long presses and keys into requests
 * to the shared notifier. The notifier's state drives the page: each change runs render(), which
 * picks the loading, message or grid view and hands the group to the model. Input goes the other
 * way: the event filter maps a mouse point or the current cell to a position, and tap() or
 * longPress() looks that position up in the model and in the notifier's group. The two can be out
 * of step for a moment, so both lookups must succeed before anything is done.
 */
#include "features/proxy/overview/proxies_overview_page.h"

#include "core/localization/translations_provider.h"
#include "core/state/view_subscription.h"
#include "features/proxy/model/proxies_sort.h"
#include "features/proxy/notifier/proxies_overview_notifier.h"
#include "features/proxy/widget/proxy_grid_model.h"
#include "features/proxy/widget/proxy_tile_delegate.h"
#include "ui/sliver_loading_body_placeholder.h"
#include "ui/texts.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"
#include "ui/widget/page_frame.h"
#include "utils/detached_task.h"
#include "utils/error_presenter.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace zarvo {

namespace {

// Gives the English fallback while no translations are held.
QString text(const std::shared_ptr<const Translations>& texts, QStringView key, const QString& fallback) {
    return texts ? ui::textAt(*texts, key, fallback) : fallback;
}

TextLookup lookupOf(const std::shared_ptr<const Translations>& texts) { return textLookup(texts); }

// A failure of the page's actions goes on to the app's handler of uncaught errors.
QCoro::Task<> raiseFailure(QCoro::Task<ProxyResult<void>> task, std::shared_ptr<ProxiesOverviewNotifier> keep) {
    // `keep` lives in this coroutine's frame, so the notifier stays alive until the request has
    // finished, even if the page is closed meanwhile.
    auto outcome = co_await task;
    (void)keep;
    // The task is started detached and nobody looks at its result, so a failure left as a value
    // would be lost.
    if (!outcome) throw ErrorObject(outcome.error());
}

// The parameters are taken by value because the coroutine outlives the call in tap() that starts
// it; references to the caller's strings would dangle after the first suspension.
QCoro::Task<> selectOutbound(std::shared_ptr<ProxiesOverviewNotifier> notifier, QString group, QString outbound) {
    auto selecting = notifier->changeProxy(std::move(group), std::move(outbound));
    auto raising = raiseFailure(std::move(selecting), notifier);
    co_await raising;
}

QCoro::Task<> testGroup(std::shared_ptr<ProxiesOverviewNotifier> notifier) {
    auto testing = notifier->urlTest();
    auto raising = raiseFailure(std::move(testing), notifier);
    co_await raising;
}

}  // namespace

ProxiesOverviewPage::ProxiesOverviewPage(state::Container& container, std::function<void(const tcore::OutboundInfo&)> showInfo,
                                         std::function<void()> back, QWidget* parent)
    : QWidget(parent), _container(container), _showInfo(std::move(showInfo)) {
    auto* column = ui::setUpPage(this, QStringLiteral("ProxiesOverviewPage"));
    column->setContentsMargins(0, 12, 0, 0);

    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(16, 0, 8, 0);
    if (back) bar->addWidget(ui::makeBackButton(this, back));
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("title"));
    title->setProperty("role", QStringLiteral("title"));
    title->setProperty("textKey", QStringLiteral("pages.proxies.title"));
    bar->addWidget(title, 1);
    _sort = new QToolButton(this);
    _sort->setObjectName(QStringLiteral("sortProxies"));
    _sort->setAutoRaise(true);
    _sort->setIconSize(QSize(24, 24));
    ui::setLiveIcon(_sort, {QStringLiteral("sort")});
    // The menu is built again on each click, so its check mark follows the mode in force at that
    // moment. It opens under the button's lower left corner.
    connect(_sort, &QToolButton::clicked, this, [this] {
        QMenu* menu = sortMenu();
        menu->popup(_sort->mapToGlobal(QPoint(0, _sort->height())));
    });
    bar->addWidget(_sort);
    column->addLayout(bar);

    _body = new QStackedWidget(this);
    _loading = new SliverLoadingBodyPlaceholder(_body);
    _body->addWidget(_loading);
    _message = new QLabel(_body);
    _message->setObjectName(QStringLiteral("message"));
    _message->setTextFormat(Qt::PlainText);
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    _body->addWidget(_message);

    _model = new ProxyGridModel(this);
    _delegate = new ProxyTileDelegate(this);
    _grid = new QTableView(_body);
    _grid->setContentsMargins(8, 4, 8, 0);
    _grid->setObjectName(QStringLiteral("proxyGrid"));
    _grid->setModel(_model);
    _grid->setItemDelegate(_delegate);
    _grid->setFrameShape(QFrame::NoFrame);
    _grid->setShowGrid(false);
    // The view's own selection stays off: choosing an outbound is a request to the core, made by
    // tap(), and not a state of the view.
    _grid->setSelectionMode(QAbstractItemView::NoSelection);
    _grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _grid->setMouseTracking(true);
    _grid->setContextMenuPolicy(Qt::CustomContextMenu);
    _grid->horizontalHeader()->hide();
    _grid->verticalHeader()->hide();
    _grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    _grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    _grid->verticalHeader()->setMinimumSectionSize(1);
    _grid->verticalHeader()->setDefaultSectionSize(ProxyTileDelegate::kTileHeight);
    // The model's last row is the empty space under the tiles. The header keeps the heights of
    // the rows it had across a reset, so the old last row becomes a tile row again first.
    connect(_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        QHeaderView* rows = _grid->verticalHeader();
        if (rows->count() > 0) rows->resizeSection(rows->count() - 1, ProxyTileDelegate::kTileHeight);
    });
    // The last row gets 86 pixels so that the last tiles can scroll clear of the floating button,
    // which takes up 56 + 16 = 72 pixels from the bottom edge.
    connect(_model, &QAbstractItemModel::modelReset, this,
            [this] { _grid->verticalHeader()->resizeSection(_model->rowCount() - 1, kBottomSpace); });
    _grid->viewport()->setAutoFillBackground(false);
    // Two filters are needed: mouse events arrive at the viewport, while key and resize events
    // arrive at the table itself.
    _grid->viewport()->installEventFilter(this);
    _grid->installEventFilter(this);
    // For a scroll area the requested point is in viewport coordinates, which is what indexAt()
    // expects, so it needs no mapping.
    connect(_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { longPress(_model->positionOf(_grid->indexAt(at))); });
    _body->addWidget(_grid);
    column->addWidget(_body, 1);

    // The callback reads _pressed when the time is up, so the press handler has to set _pressed
    // before it starts the timing.
    _longPress = std::make_unique<ui::LongPress>([this] { longPress(_pressed); }, std::chrono::milliseconds(kLongPressMs),
                                                 container.scheduler());

    _test = new QPushButton(this);
    _test->setObjectName(QStringLiteral("testDelay"));
    _test->setProperty("role", QStringLiteral("fab"));
    _test->setIconSize(QSize(24, 24));
    _test->setFixedSize(56, 56);
    _test->setCursor(Qt::PointingHandCursor);
    connect(_test, &QPushButton::clicked, this,
            [this] { startDetached(testGroup(_container.notifier(proxiesOverviewNotifierProvider))); });
    // The button is in no layout. It floats over the body, and placeTestButton() gives it its
    // position.
    _test->raise();

    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        if (!next.hasValue()) return;
        _texts = next.requireValue();
        retranslate();
        render();
    });
    // The values passed in are ignored; render() reads the holder's state itself, so it can also
    // be called when only the texts change.
    state::observe(this, container, proxiesOverviewNotifierProvider, [this](const auto&, const auto&) { render(); });
    // The sort mode lives on; the menu reads it when it opens.
    state::observe(this, container, proxiesSortNotifierProvider, [](const auto&, const auto&) {}, false);
    // While the group is on its way, the tiles' fonts and glyphs are drawn once, a step per turn,
    // so that the first paint of the grid does not load them all in one frame.
    QTimer::singleShot(0, this, [this] { warmUpTiles(0); });
}

// A true result from the delegate queues the next step and false ends the chain. The page is the
// timer's context, so a step still pending when the page is destroyed does not run.
void ProxiesOverviewPage::warmUpTiles(int step) {
    if (_delegate->warmUp(step, _grid->font(), _grid->palette(), _grid->devicePixelRatioF()))
        QTimer::singleShot(0, this, [this, step] { warmUpTiles(step + 1); });
}

void ProxiesOverviewPage::retranslate() {
    if (!_texts) return;
    ui::retranslateTree(this, *_texts);
    // The sort and test buttons show only an icon, so the tooltip also serves as the name given to
    // assistive technology.
    _sort->setToolTip(text(_texts, u"pages.proxies.sort", QStringLiteral("Sort proxies")));
    _sort->setAccessibleName(_sort->toolTip());
    _test->setToolTip(text(_texts, u"pages.proxies.testDelay", QStringLiteral("Test delay")));
    _test->setAccessibleName(_test->toolTip());
    ui::setLiveIcon(_test, {.name = QStringLiteral("bolt"), .colour = ui::schemeColour(&ui::ColorScheme::onPrimaryContainer)});
    // The button's side depends on the layout direction, which can differ between languages, so it
    // is placed again along with the new texts.
    placeTestButton();
}

// The order of the checks matters: requireValue() is reached only once loading and error are ruled
// out, and a null group is handled before the model gets it. While loading or in error the model
// keeps its last group, hidden behind the other view.
void ProxiesOverviewPage::render() {
    // The holder's own state: no copy of the group.
    const auto holder = _container.notifier(proxiesOverviewNotifierProvider);
    const auto& state = holder->state();
    if (state.isLoading()) {
        _body->setCurrentWidget(_loading);
        return;
    }
    if (const auto* error = state.errorOrNull()) {
        _message->setText(ErrorPresenter::presentShortError(ErrorObject(*error), lookupOf(_texts)));
        _body->setCurrentWidget(_message);
        return;
    }
    const auto& group = state.requireValue();
    if (!group) {
        // Clearing drops the tiles of the earlier group, so that tileAt() no longer finds
        // outbounds that are gone.
        _model->clear();
        _message->setText(text(_texts, u"pages.proxies.empty", QStringLiteral("No proxies available")));
        _body->setCurrentWidget(_message);
        return;
    }
    // The columns are set first, so the group is laid out for the present width at once and not
    // laid out again afterwards.
    updateColumns();
    // What changed from the group shown, when it was worked out off the event loop.
    _model->setGroup(group, holder->change());
    _body->setCurrentWidget(_grid);
}

// Loading and grid each have their own widget, but error and empty share the message label, so
// only the holder's state can tell these two apart.
QString ProxiesOverviewPage::shown() const {
    if (_body->currentWidget() == _loading) return QStringLiteral("loading");
    if (_body->currentWidget() == _grid) return QStringLiteral("grid");
    // The holder's own state: no copy of the group.
    const auto holder = _container.notifier(proxiesOverviewNotifierProvider);
    const auto& state = holder->state();
    return state.hasError() ? QStringLiteral("error") : QStringLiteral("empty");
}

QString ProxiesOverviewPage::messageText() const { return _message->text(); }

// The menu belongs to the page and is valid until the next call, which deletes it; callers must
// not keep the pointer.
QMenu* ProxiesOverviewPage::sortMenu() {
    delete _menu;
    _menu = new QMenu(this);
    _menu->setObjectName(QStringLiteral("sortMenu"));
    // An action group is exclusive by default, so checking one mode unchecks the others.
    auto* group = new QActionGroup(_menu);
    const ProxiesSort current = _container.read(proxiesSortNotifierProvider);
    for (ProxiesSort sort : EnumInfo<ProxiesSort>::values) {
        QAction* action = _menu->addAction(present(sort, lookupOf(_texts)));
        action->setObjectName(QStringLiteral("sort.") + EnumInfo<ProxiesSort>::name(sort));
        action->setCheckable(true);
        action->setChecked(sort == current);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, sort] { _container.notifier(proxiesSortNotifierProvider)->update(sort); });
    }
    return _menu;
}

// Does nothing when the position has no tile or the holder has no group, as after a disconnection.
// The outbound's tag comes from the tile the user saw, so a group reordered since then cannot
// redirect the tap to another outbound.
void ProxiesOverviewPage::tap(int position) {
    const auto tile = _model->tileAt(position);
    // The holder's own state: no copy of the group.
    const auto holder = _container.notifier(proxiesOverviewNotifierProvider);
    const auto& state = holder->state();
    const auto* group = state.valueOrNull();
    if (!tile || !group || !*group) return;
    startDetached(selectOutbound(_container.notifier(proxiesOverviewNotifierProvider), QString::fromStdString((*group)->tag()),
                                 QString::fromStdString(tile->tag)));
}

// Opens the details from the holder's group, as the model's tile serves only to identify the
// outbound. Without a showInfo callback it does nothing.
void ProxiesOverviewPage::longPress(int position) {
    const auto tile = _model->tileAt(position);
    // The holder's own state: no copy of the group.
    const auto holder = _container.notifier(proxiesOverviewNotifierProvider);
    const auto& state = holder->state();
    const auto* group = state.valueOrNull();
    if (!tile || !group || !*group || !_showInfo) return;
    // The item at that position when the model is in step with the holder, else by its tag.
    const auto& shown = **group;
    // If the tile at position 3 has the tag "b" but the holder's newer group has "a" there, the
    // tags differ and "b" is searched for by its tag. The size check comes first, because the
    // newer group may be shorter.
    const int at = position < shown.size() && shown.item(position).tag() == tile->tag ? position : shown.positionOf(tile->tag);
    // The outbound has left the group since the tile was drawn, so there is nothing to open.
    if (at < 0) return;
    // When both selections agree, the item's own flag is right and the shared message can be
    // passed on without a copy.
    if (shown.selected() == shown.group()->selected()) {
        _showInfo(shown.item(at));
        return;
    }
    // A selection made here and not yet reported by the core.
    tcore::OutboundInfo info = shown.item(at);
    info.set_isselected(shown.isSelected(at));
    _showInfo(info);
}

// Turns a left press and release into a tap or a long press, and keys into the same actions. Mouse
// events are watched but not consumed, so the table still handles them; the keys acted on here are
// consumed.
bool ProxiesOverviewPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _grid->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                _pressed = _model->positionOf(_grid->indexAt(mouse->position().toPoint()));
                // Only a press on a tile starts the timing. Elsewhere the reset clears the outcome
                // of the previous press.
                if (_model->tileAt(_pressed)) _longPress->press();
                else _longPress->reset();
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            _longPress->cancel();
            const int at = _model->positionOf(_grid->indexAt(mouse->position().toPoint()));
            // A release counts as a tap only on the position that was pressed, and only if the
            // long press has not fired; otherwise opening the details would also select the
            // outbound. Pressing on tile 2 and releasing on tile 3 does nothing.
            if (!_longPress->fired() && at == _pressed) tap(at);
            _pressed = -1;
        }
        return false;
    }
    // The grid can get its width later than the page, being inside a stacked widget, so its own
    // resize has to update the columns too.
    if (watched == _grid && event->type() == QEvent::Resize) updateColumns();
    if (watched == _grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int current = _model->positionOf(_grid->currentIndex());
        // Keys act only while the current cell holds a tile. The others, such as the arrows, go on
        // to the table and move the current cell.
        if (_model->tileAt(current) && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
            tap(current);
            return true;
        }
        if (_model->tileAt(current) && key == Qt::Key_Menu) {
            longPress(current);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ProxiesOverviewPage::resizeEvent(QResizeEvent* event) {
    // The base class goes first; then what depends on the size is worked out again.
    QWidget::resizeEvent(event);
    updateColumns();
    placeTestButton();
}

void ProxiesOverviewPage::updateColumns() {
    // The width the tiles share: the grid's, without its side margins.
    _model->setColumns(proxyGridColumns(_grid->width() - 16));
}

// Keeps the button 16 pixels from the bottom and from the trailing edge. On a page of 400 by 700
// its corner is at x = 400 - 56 - 16 = 328 and y = 700 - 56 - 16 = 628; in a right-to-left layout
// x is 16.
void ProxiesOverviewPage::placeTestButton() {
    const int x = layoutDirection() == Qt::RightToLeft ? 16 : width() - _test->width() - 16;
    _test->move(x, height() - _test->height() - 16);
    // Keeps the button above the body, which covers the same area.
    _test->raise();
}

}  // namespace zarvo

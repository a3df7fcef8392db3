/*
 * Builds the log page once in the constructor, then redraws it from two observed sources: the
 * translations and the log overview state. Pause, clear, filter and level clicks only call the
 * notifier; their effect comes back as a new state through render(). That method keeps the state
 * in _state for the pause handler and retranslate(), while _texts stays null until translations
 * arrive, so either source may come first. The body is a stack showing one page at a time:
 * loading, error, the empty label or the list.
 */
#include "features/log/overview/logs_page.h"

#include "core/localization/translations_provider.h"
#include "core/state/view_subscription.h"
#include "features/log/data/log_path_resolver.h"
#include "features/log/widget/log_entry_delegate.h"
#include "features/log/widget/log_list_model.h"
#include "features/log/widget/log_list_view.h"
#include "ui/sliver_error_body_placeholder.h"
#include "ui/sliver_loading_body_placeholder.h"
#include "ui/texts.h"
#include "ui/theme/icons.h"
#include "ui/widget/menu_placement.h"
#include "ui/widget/page_frame.h"
#include "utils/detached_task.h"
#include "utils/uri_utils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace zarvo {

namespace {

// The button belongs to `parent`, so callers keep plain pointers and don't delete it.
QToolButton* iconButton(const QString& name, const QString& icon, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    ui::setLiveIcon(button, {icon});
    return button;
}

// A LogFailure carried by the exception supplies its own text, of which only the `type` part is
// used. Any other error takes the `errors.unexpected` key together with the raw message.
QString errorTextOf(const state::AsyncError& error, const Translations& texts) {
    const TextLookup lookup = [&texts](const QString& key) { return ui::textAt(texts, key, key); };
    if (error.exception) {
        const auto failure = ErrorObject::fromException(error.exception).as<LogFailure>();
        if (failure) return failure->present(lookup).type;
    }
    return ui::textAt(texts, u"errors.unexpected", error.message);
}

}  // namespace

LogsPage::LogsPage(state::Container& container, std::function<void()> back, QWidget* parent)
    : QWidget(parent), _container(container) {
    auto* column = ui::setUpPage(this, QStringLiteral("LogsPage"));

    // Top bar: back, title, pause or resume, clear, more.
    auto* bar = new QHBoxLayout();
    // An empty `back` function tests false, and the bar then starts with the title.
    if (back) bar->addWidget(ui::makeBackButton(this, back));
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("title"));
    title->setProperty("role", QStringLiteral("title"));
    // No text is set here, only its key; retranslate() goes over the widget tree once translations
    // are there.
    title->setProperty("textKey", QStringLiteral("pages.logs.title"));
    bar->addWidget(title, 1);
    _pause = iconButton(QStringLiteral("pause"), QStringLiteral("pause"), this);
    connect(_pause, &QToolButton::clicked, this, [this] {
        // Before the first state there is no paused flag to toggle, so the click does nothing.
        if (!_state) return;
        if (_state->paused)
            notifier()->resume();
        else
            notifier()->pause();
    });
    bar->addWidget(_pause);
    _clear = iconButton(QStringLiteral("clear"), QStringLiteral("clear_all"), this);
    // clear() is asynchronous; it is started detached and the click handler doesn't wait for it.
    connect(_clear, &QToolButton::clicked, this, [this] { startDetached(notifier()->clear()); });
    bar->addWidget(_clear);
    _more = iconButton(QStringLiteral("more"), QStringLiteral("more_vert"), this);
    _more->setPopupMode(QToolButton::InstantPopup);
    // setMenu() takes no ownership, so the parent given here is what deletes the menu.
    auto* menu = new QMenu(_more);
    // The paths are read at each click instead of being captured when the page is built. True
    // picks the core's file, false the app's.
    const auto reveal = [this](bool core) {
        const auto paths = _container.read(logPathResolverProvider);
        startDetached(UriUtils::tryShareOrLaunchFile(QUrl::fromLocalFile(core ? paths.coreFile() : paths.appFile())));
    };
    // Both actions start without text. retranslate() finds them by object name, so a name changed
    // here must change there too.
    menu->addAction(QString(), this, [reveal] { reveal(true); })->setObjectName(QStringLiteral("shareCoreLogs"));
    menu->addAction(QString(), this, [reveal] { reveal(false); })->setObjectName(QStringLiteral("shareAppLogs"));
    ui::keepMenuInWindow(menu, _more);
    _more->setMenu(menu);
    bar->addWidget(_more);
    column->addLayout(bar);

    // Header: the filter text and the level.
    auto* header = new QHBoxLayout();
    header->setSpacing(16);
    _filter = new QLineEdit(this);
    _filter->setObjectName(QStringLiteral("filter"));
    _filter->setClearButtonEnabled(true);
    // textEdited fires for the user's edits but not for setText(), so the setText() in render()
    // doesn't call the notifier again.
    connect(_filter, &QLineEdit::textEdited, this, [this](const QString& text) { notifier()->filterMessage(text); });
    header->addWidget(_filter, 1);
    _level = new QComboBox(this);
    _level->setObjectName(QStringLiteral("level"));
    // The first entry means no level filter: its data is -1, which the handler below turns into
    // nullopt. render() and retranslate() rely on it staying at index 0.
    _level->addItem(QString(), -1);
    for (const LogLevel level : logLevelChoices) _level->addItem(QString::fromLatin1(optionName(level)), int(level));
    // activated fires only on a user's choice, so setCurrentIndex() in render() doesn't come back
    // here.
    connect(_level, &QComboBox::activated, this, [this](int index) {
        const int value = _level->itemData(index).toInt();
        notifier()->filterLevel(value < 0 ? std::nullopt : std::optional<LogLevel>(static_cast<LogLevel>(value)));
    });
    header->addWidget(_level);
    column->addLayout(header);

    // The list, with its loading and error placeholders.
    _body = new QStackedWidget(this);
    _loading = new SliverLoadingBodyPlaceholder(_body);
    _body->addWidget(_loading);
    _error = new SliverErrorBodyPlaceholder(QString(), QStringLiteral("error"), _body);
    _body->addWidget(_error);
    // No entry to show (nothing logged at the chosen level yet, or just cleared).
    _emptyText = new QLabel(_body);
    _emptyText->setObjectName(QStringLiteral("emptyText"));
    _emptyText->setTextFormat(Qt::PlainText);
    _emptyText->setAlignment(Qt::AlignCenter);
    _emptyText->setProperty("textKey", QStringLiteral("common.empty"));
    _body->addWidget(_emptyText);
    _list = new LogListView(_body);
    _list->setObjectName(QStringLiteral("logList"));
    // The list is the parent of both model and delegate, because setModel() and setItemDelegate()
    // take no ownership.
    _model = new LogListModel(_list);
    _list->setModel(_model);
    _list->setItemDelegate(new LogEntryDelegate(_list));
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    // Wrapped messages make rows of uneven height. Scrolling by pixel also makes the tolerance of
    // 4 in render() a distance in pixels, not in rows.
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Row heights depend on the width through the delegate's sizeHint(), so a resize has to lay
    // the rows out again.
    _list->setResizeMode(QListView::Adjust);
    _list->setFrameShape(QFrame::NoFrame);
    _body->addWidget(_list);
    column->addWidget(_body, 1);

    // The two callbacks use the widgets made above, so the subscriptions come after them.
    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        // While no translations are available the previous texts stay in place.
        if (!next.hasValue()) return;
        _texts = next.requireValue();
        retranslate();
    });
    state::observe(this, container, logsOverviewNotifierProvider,
                   [this](const auto&, const LogsOverviewState& next) { render(next); });
}

// Looked up on each call, so the page holds no reference of its own to the notifier.
std::shared_ptr<LogsOverviewNotifier> LogsPage::notifier() const { return _container.notifier(logsOverviewNotifierProvider); }

// Brings the controls up to date first, so they follow the state even when loading or an error
// ends the method early. Those two cases leave the model's rows alone.
void LogsPage::render(const LogsOverviewState& state) {
    // retranslate() passes the kept state back in, so `state` may be the very object inside
    // _state.
    _state = state;
    const QString pauseKey = state.paused ? QStringLiteral("common.resume") : QStringLiteral("common.pause");
    // Name, icon and text describe what the next click does: a paused log offers "resume".
    _pause->setObjectName(state.paused ? QStringLiteral("resume") : QStringLiteral("pause"));
    ui::setLiveIcon(_pause, {state.paused ? QStringLiteral("play_arrow") : QStringLiteral("pause")});
    _pause->setProperty("textKey", pauseKey);
    // Without translations the tooltip waits; retranslate() renders again when they arrive.
    if (_texts) {
        _pause->setToolTip(ui::textAt(*_texts, pauseKey));
        _pause->setAccessibleName(_pause->toolTip());
    }
    // A field with focus is left alone, so a state arriving late can't overwrite what is being
    // typed.
    if (_filter->text() != state.filter && !_filter->hasFocus()) _filter->setText(state.filter);
    // findData() gives -1 for a level the box doesn't offer, and the selection then stays as it
    // was.
    const int levelIndex = state.levelFilter ? _level->findData(int(*state.levelFilter)) : 0;
    if (levelIndex >= 0) _level->setCurrentIndex(levelIndex);

    if (state.logs.isLoading()) {
        _body->setCurrentWidget(_loading);
        return;
    }
    if (const auto* error = state.logs.errorOrNull()) {
        _error->setMessage(_texts ? errorTextOf(*error, *_texts) : error->message);
        _body->setCurrentWidget(_error);
        return;
    }
    // Newest at the bottom: follow it while the view stands at the bottom.
    QScrollBar* bar = _list->verticalScrollBar();
    // Measured before setEntries(), since new rows move the maximum. With a maximum of 500, a
    // value of 496 still counts as the bottom and 495 doesn't, so a reader who scrolled up isn't
    // pulled down.
    const bool atBottom = bar->value() >= bar->maximum() - 4;
    _model->setEntries(state.logs.requireValue());
    _body->setCurrentWidget(_model->rowCount() > 0 ? static_cast<QWidget*>(_list) : _emptyText);
    if (atBottom) _list->scrollToBottom();
}

void LogsPage::retranslate() {
    if (!_texts) return;
    ui::retranslateTree(this, *_texts);
    const Translations& t = *_texts;
    _clear->setToolTip(ui::textAt(t, u"common.clear"));
    _clear->setAccessibleName(_clear->toolTip());
    _more->setAccessibleName(QStringLiteral("more"));
    for (QAction* action : _more->menu()->actions()) {
        if (action->objectName() == u"shareCoreLogs") action->setText(ui::textAt(t, u"pages.logs.shareCoreLogs"));
        if (action->objectName() == u"shareAppLogs") action->setText(ui::textAt(t, u"pages.logs.shareAppLogs"));
    }
    _filter->setPlaceholderText(ui::textAt(t, u"common.filter"));
    // Only the first entry is translated; the others keep the level names given in the
    // constructor.
    _level->setItemText(0, ui::textAt(t, u"common.all"));
    // The pause tooltip and the error message depend on both state and texts, so the kept state is
    // drawn again.
    if (_state) render(*_state);
}

}  // namespace zarvo

/*
 * Lists the profiles, either as a full page or as a sheet, and turns taps and keys on a tile into
 * a selection or an action menu. The event filter finds the row and calls tap(), which leads to
 * select() or openMenu(). Work started from here may outlast the page, so its callbacks hold the
 * container and copies of the data, and the container must outlive them. The model carries the
 * list and the per-tile update marks, while a shared set of ids blocks a repeated selection until
 * the first one has been handled.
 */
#include "features/profile/overview/profiles_page.h"

#include "core/localization/translations_provider.h"
#include "core/notification/notice_services.h"
#include "core/state/view_subscription.h"
#include "features/profile/notifier/foreground_profiles_update_notifier.h"
#include "features/profile/notifier/profile_action_notifier.h"
#include "features/profile/notifier/profile_stream_providers.h"
#include "features/profile/notifier/profiles_notifier.h"
#include "features/profile/notifier/update_profile_notifier.h"
#include "features/profile/widget/profile_tile_delegate.h"
#include "features/profile/widget/profiles_list_model.h"
#include "ui/texts.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"
#include "ui/widget/adaptive_menu.h"
#include "utils/async_mutation.h"
#include "utils/detached_task.h"
#include "utils/error_presenter.h"
#include "utils/link_parser.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zarvo {

namespace {

// The fallback serves two cases: no translations have arrived yet, or it is passed on to the
// lookup for the given key.
QString text(const std::shared_ptr<const Translations>& texts, QStringView key, const QString& fallback) {
    return texts ? ui::textAt(*texts, key, fallback) : fallback;
}

// Makes `id` the active profile; its failure is thrown.
QCoro::Task<void> selectProfile(state::Container* container, QString id) {
    // The failed result is turned into an exception because the mutation in select() learns of a
    // failure through the task it is given, and its failure handler then receives the error.
    auto selectingTask = ProfilesNotifier::selectActiveProfile(container, id);
    const auto result = co_await selectingTask;
    if (!result) throw ErrorObject(result.error());
}

// A failed selection, in the container's toast.
QCoro::Task<> showSelectFailure(state::Container* container, ErrorObject error) {
    // Translations come from the container and not from the page, which has usually been left by
    // the time a selection fails.
    auto loading = currentTranslations(*container);
    auto texts = co_await loading;
    auto toasts = container->read(toastServiceProvider);
    if (texts && toasts) toasts->showErrorToast(ErrorPresenter::presentShortError(error, textLookup(texts)));
}

// Asks first and deletes only after a yes. Parameters are taken by value, so the profile and texts
// stay valid while the question is open, whatever happens to the page or the list.
QCoro::Task<> confirmAndDelete(state::Container* container, std::function<QCoro::Task<bool>(QString, QString)> confirm,
                               std::shared_ptr<const Translations> texts, ProfileEntity profile) {
    // Starts as a refusal: without a confirmation callback nobody can agree, and nothing is
    // deleted.
    bool agreed = false;
    if (confirm) {
        auto asking = confirm(text(texts, u"dialogs.confirmation.profile.delete.title", QStringLiteral("Delete profile")),
                              text(texts, u"dialogs.confirmation.profile.delete.msg",
                                   QStringLiteral("Are you sure you want to permanently delete this profile?")));
        agreed = co_await asking;
    }
    if (!agreed) co_return;
    auto deleting = ProfilesNotifier::deleteProfile(container, std::move(profile));
    co_await deleting;
}

}  // namespace

// Both forms create the same widgets. The sheet then hides the title bar's contents and the
// floating button and adds two buttons of its own, so code such as retranslate() can use the
// members without asking which form it is in.
ProfilesPage::ProfilesPage(state::Container& container, Navigation navigation, QWidget* parent, Form form)
    : QWidget(parent), _container(container), _nav(std::move(navigation)) {
    const bool sheet = form == Form::sheet;
    setObjectName(QStringLiteral("ProfilesPage"));
    if (!sheet) {
        setProperty("role", QStringLiteral("page"));
        // A QWidget subclass does not paint a style sheet background by itself; this attribute
        // turns that on. The sheet leaves it off and shows the surface behind it.
        setAttribute(Qt::WA_StyledBackground);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, sheet ? 6 : 12, 0, 0);
    column->setSpacing(4);

    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(16, 0, 8, 0);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("title"));
    title->setProperty("role", QStringLiteral("title"));
    title->setProperty("textKey", QStringLiteral("pages.profiles.title"));
    bar->addWidget(title, 1);
    _update = new QToolButton(this);
    _update->setObjectName(QStringLiteral("updateSubscriptions"));
    _update->setAutoRaise(true);
    _update->setIconSize(QSize(24, 24));
    ui::setLiveIcon(_update, {QStringLiteral("update")});
    connect(_update, &QToolButton::clicked, this, [this] { _container.notifier(foregroundProfilesUpdateNotifierProvider)->trigger(); });
    bar->addWidget(_update);
    _sort = new QToolButton(this);
    _sort->setObjectName(QStringLiteral("sort"));
    _sort->setAutoRaise(true);
    _sort->setIconSize(QSize(24, 24));
    ui::setLiveIcon(_sort, {QStringLiteral("sort")});
    connect(_sort, &QToolButton::clicked, this, [this] { if (_nav.openSort) _nav.openSort(); });
    bar->addWidget(_sort);
    // On the sheet the bar stays out of the column. Its widgets already have the page as their
    // parent, so they exist either way and are hidden further down.
    if (!sheet) column->addLayout(bar);

    _body = new QStackedWidget(this);
    _loading = new QWidget(_body);
    auto* loadingColumn = new QVBoxLayout(_loading);
    auto* spinner = new QProgressBar(_loading);
    // An equal minimum and maximum of 0 puts the progress bar into its busy state, which moves
    // without showing a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(160, 4);
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    _body->addWidget(_loading);
    _error = new QLabel(_body);
    _error->setObjectName(QStringLiteral("error"));
    _error->setTextFormat(Qt::PlainText);
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    _body->addWidget(_error);

    _model = new ProfilesListModel(this);
    _delegate = new ProfileTileDelegate(this);
    _list = makeProfilesListView(_body, _model, _delegate, !sheet);
    // Two filters are needed: mouse events of an item view arrive at its viewport, while key
    // presses arrive at the view itself.
    _list->viewport()->installEventFilter(this);
    _list->installEventFilter(this);
    _body->addWidget(_list);
    column->addWidget(_body, 1);
    if (sheet) {
        // On the sheet's own surface, without scroll bars or room for a floating button.
        _list->setProperty("onSheet", true);
        _list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The title bar's actions become the sheet's two buttons under the list.
        title->hide();
        _update->hide();
        _sort->hide();
        // Deletes just the layout object. The title and tool buttons belong to the page and remain
        // as hidden children.
        delete bar;
        auto* buttons = new QHBoxLayout();
        buttons->setContentsMargins(16, 0, 16, 8);
        buttons->setSpacing(8);
        buttons->addStretch(1);
        auto* sortButton = new QPushButton(this);
        sortButton->setObjectName(QStringLiteral("sortButton"));
        sortButton->setProperty("textKey", QStringLiteral("common.sort"));
        ui::setLiveIcon(sortButton, {QStringLiteral("sort"), {}, QPalette::HighlightedText, 18});
        // The sheet's button clicks the hidden tool button, so both forms run the same handler. A
        // programmatic click works on a hidden button as long as it is enabled.
        connect(sortButton, &QPushButton::clicked, _sort, &QToolButton::click);
        buttons->addWidget(sortButton);
        auto* updateButton = new QPushButton(this);
        updateButton->setObjectName(QStringLiteral("updateSubscriptionsButton"));
        updateButton->setProperty("textKey", QStringLiteral("pages.profiles.updateSubscriptions"));
        ui::setLiveIcon(updateButton, {QStringLiteral("update"), {}, QPalette::HighlightedText, 18});
        connect(updateButton, &QPushButton::clicked, _update, &QToolButton::click);
        buttons->addWidget(updateButton);
        buttons->addStretch(1);
        column->addLayout(buttons);
    }

    // The button belongs to no layout and floats above the list. Its place is set by
    // placeAddButton(), and raising it keeps it on top of siblings created earlier.
    _add = new QPushButton(this);
    _add->setObjectName(QStringLiteral("addProfile"));
    _add->setProperty("role", QStringLiteral("fab"));
    ui::setLiveIcon(_add, {.name = QStringLiteral("add"), .size = 20, .colour = ui::schemeColour(&ui::ColorScheme::onPrimaryContainer)});
    _add->setCursor(Qt::PointingHandCursor);
    connect(_add, &QPushButton::clicked, this, [this] { if (_nav.openAddProfile) _nav.openAddProfile(); });
    _add->raise();
    if (sheet) _add->hide();

    // The tiles are not widgets, so translating the widget tree does not reach them: the delegate
    // and the model get the texts directly, and the viewport is repainted to show them.
    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        if (!next.hasValue()) return;
        _texts = next.requireValue();
        _delegate->setTexts(_texts);
        _model->setTexts(_texts);
        retranslate();
        _list->viewport()->update();
    });
    // An error comes first, then a value, and neither means loading. The model is filled before
    // the list is brought to the front, so the previous rows do not flash up.
    state::observe(this, container, profilesNotifierProvider, [this](const auto&, const state::AsyncValue<std::vector<ProfileEntity>>& next) {
        if (const auto* error = next.errorOrNull()) {
            _error->setText(ErrorPresenter::presentShortError(ErrorObject(*error), textLookup(_texts)));
            _body->setCurrentWidget(_error);
        } else if (const auto* profiles = next.valueOrNull()) {
            _model->setProfiles(*profiles);
            _body->setCurrentWidget(_list);
        } else {
            _body->setCurrentWidget(_loading);
        }
    });
    // Goes home only when it is known that no profile exists, for example after the last one was
    // deleted. While there is no value the pointer is null and the page stays.
    state::observe(this, container, hasAnyProfileProvider, [this](const auto&, const state::AsyncValue<bool>& next) {
        const bool* any = next.valueOrNull();
        if (any && !*any && _nav.goHome) _nav.goHome();
    });
}

// Does nothing until translations have arrived. The two tool buttons show icons alone, so their
// tooltip is also used as the accessible name.
void ProfilesPage::retranslate() {
    if (!_texts) return;
    ui::retranslateTree(this, *_texts);
    _update->setToolTip(text(_texts, u"pages.profiles.updateSubscriptions", QStringLiteral("Update subscriptions")));
    _update->setAccessibleName(_update->toolTip());
    _sort->setToolTip(text(_texts, u"common.sort", QStringLiteral("Sort")));
    _sort->setAccessibleName(_sort->toolTip());
    _add->setText(text(_texts, u"pages.profiles.add", QStringLiteral("Add profile")));
    _add->adjustSize();
    // The new label can change the button's width, and with it the left edge, so it is placed
    // again.
    placeAddButton();
}

void ProfilesPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeAddButton();
}

// Sizes the button and keeps it 16 pixels from the bottom and the trailing edge. With a page of
// 400 by 600 and a hint width of 90, the width is max(106, 120) = 120, so it goes to x = 400 - 120
// - 16 = 264 and y = 600 - 56 - 16 = 528. In a right-to-left layout x is simply 16.
void ProfilesPage::placeAddButton() {
    _add->adjustSize();
    const QSize size(std::max(_add->sizeHint().width() + 16, 120), 56);
    _add->resize(size);
    const int x = layoutDirection() == Qt::RightToLeft ? 16 : width() - size.width() - 16;
    _add->move(x, height() - size.height() - 16);
    _add->raise();
}

// Returning true consumes the event and false passes it on to the view. Releases of other buttons,
// or on empty space below the tiles, are passed on.
bool ProfilesPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        const QModelIndex index = _list->indexAt(mouse->position().toPoint());
        if (!index.isValid()) return false;
        const QRect tile = _list->visualRect(index);
        // One tile has two targets: a point inside its actions area opens the menu, any other
        // point selects the profile. The area is mirrored with the layout direction.
        tap(index.row(), ProfileTileDelegate::actionsArea(tile, layoutDirection()).contains(mouse->position().toPoint()));
        return true;
    }
    if (watched == _list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = _list->currentIndex();
        // The keyboard reaches both targets too: Return, Enter and Space select the current tile,
        // and the Menu key opens its actions. Without a current tile the key takes its normal
        // course.
        if (current.isValid() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
            tap(current.row(), false);
            return true;
        }
        if (current.isValid() && key == Qt::Key_Menu) {
            tap(current.row(), true);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A row without a profile is ignored.
void ProfilesPage::tap(int row, bool actions) {
    const ProfileEntity* profile = _model->profileAt(row);
    if (!profile) return;
    if (actions) {
        QMenu* menu = openMenu(row);
        const QRect area = ProfileTileDelegate::actionsArea(_list->visualRect(_model->index(row)), layoutDirection());
        // The area is in viewport coordinates, so it is the viewport that maps it to the screen.
        // popup() returns at once, and the chosen action runs later from the menu's own signal.
        menu->popup(_list->viewport()->mapToGlobal(area.bottomLeft()));
        return;
    }
    select(*profile);
}

// Starts the selection and goes home without waiting for it. A second tap on the same profile is
// ignored while the first is running; a different profile can still be chosen.
void ProfilesPage::select(const ProfileEntity& profile) {
    // Copied because the callbacks below run after the reference passed in may have become
    // invalid.
    const QString id = profile.id();
    if (_selecting->contains(id)) return;
    _selecting->insert(id);
    // The selection runs on after the list has gone home: its mutation belongs to the window. It
    // counts as running until its outcome is handled, on the turn after it ends.
    MutationController* mutation = useMutation(window());
    // Shares ownership of the id set, so the entry can be removed even when the page no longer
    // exists. The mutation is a guarded pointer because it goes with the window, and deleteLater()
    // is used as this runs from inside the mutation's own callback.
    const auto done = [selecting = _selecting, id, kept = QPointer<MutationController>(mutation)] {
        selecting->erase(id);
        if (kept) kept->deleteLater();
    };
    state::Container* container = &_container;
    mutation->setOnSuccess(done);
    // The id is released before the toast coroutine starts, so the profile can be tapped again
    // while the message is still being prepared.
    mutation->setOnFailure([container, done](const state::AsyncError& error) {
        done();
        startDetached(showSelectFailure(container, ErrorObject(error)));
    });
    // Handed over after both handlers are set, so the outcome cannot arrive without a handler.
    mutation->setFuture(selectProfile(container, id));
    if (_nav.goHome) _nav.goHome();
}

// Marks a tile as updating for as long as the profile's update holder reports loading. The entry
// in the map keeps the listener, and erasing it ends the following.
void ProfilesPage::followUpdate(const QString& id) {
    // An update that is already being followed keeps its listener; a second one for the same id
    // would only repeat the marks.
    if (_updates.contains(id)) return;
    // The tile shows the update while its holder runs it; the holder is followed until then.
    _updates.emplace(id, _container.listen(updateProfileNotifierProvider(id), [this, id](const auto&, const ProfileActionState& next) {
        _model->setUpdating(id, next.isLoading());
        if (next.isLoading()) return;
        // Not from inside the holder's own notification.
        QTimer::singleShot(0, this, [this, id] {
            // Checked again because a new update may have started between the notification and
            // this turn. In that case the listener stays and serves the new run as well.
            if (!_model->isUpdating(id)) _updates.erase(id);
        });
    }));
}

// Keeps one menu at a time. The old one is deleted on a later turn, since it may still be handling
// the action that led here. A row without a profile yields an empty menu, so the caller can use
// the result without a null check.
QMenu* ProfilesPage::openMenu(int row) {
    if (_menu) _menu->deleteLater();
    const ProfileEntity* profile = _model->profileAt(row);
    _menu = profile ? buildMenu(*profile) : new QMenu(this);
    return _menu;
}

// Builds the actions for one profile. They run later, when the reference may no longer be valid,
// so each captures its own copies of the profile, link or callbacks it needs.
QMenu* ProfilesPage::buildMenu(const ProfileEntity& profile) {
    using Item = ui::AdaptiveMenuItem;
    const QColor iconColor = palette().color(QPalette::WindowText);
    const auto icon = [&](const char* name) { return ui::Icons::icon(QString::fromLatin1(name), iconColor, 20); };
    state::Container* container = &_container;
    std::vector<Item> items;
    std::vector<Item> share;
    // Updating and sharing a link need a source URL, so a local profile gets neither; its share
    // menu holds the JSON entry alone.
    if (const auto* remote = profile.asRemote()) {
        const RemoteProfileEntity copy = *remote;
        QPointer<ProfilesPage> page(this);
        items.push_back(Item{text(_texts, u"common.update", QStringLiteral("Update")), icon("update"), false,
                             Item::action([container, copy, page] {
                                 // The tile starts following before the update does, so the change
                                 // to loading is seen. If the page is gone the update still runs,
                                 // just without a mark on a tile.
                                 if (page) page->followUpdate(copy.id);
                                 auto holder = container->notifier(updateProfileNotifierProvider(copy.id));
                                 startDetached(holder->updateProfile(copy));
                             }),
                             std::nullopt});
        // Computed once for both link entries. An empty link makes each of them do nothing when
        // chosen.
        const QString link = LinkParser::generateSubShareLink(remote->url, remote->name);
        const auto texts = _texts;
        share.push_back(Item{text(_texts, u"pages.profiles.share.urlToClipboard", QStringLiteral("URL to clipboard")), {}, false,
                             Item::action([container, link, texts] {
                                 if (link.isEmpty()) return;
                                 QGuiApplication::clipboard()->setText(link);
                                 // The copy has already happened at this point; a missing toast
                                 // service or missing translations drop only the confirmation.
                                 if (auto toasts = container->read(toastServiceProvider); toasts && texts)
                                     toasts->showSuccessToast(texts->common().msg().export_().clipboard().success());
                             }),
                             std::nullopt});
        const auto showQr = _nav.showQr;
        const QString name = remote->name;
        share.push_back(Item{text(_texts, u"pages.profiles.share.showUrlQr", QStringLiteral("Show URL QR")), {}, false,
                             Item::action([showQr, link, name] {
                                 if (!link.isEmpty() && showQr) showQr(link, name);
                             }),
                             std::nullopt});
    }
    // Offered for local and remote profiles alike, which means the share submenu is never empty.
    share.push_back(Item{text(_texts, u"pages.profiles.share.jsonToClipboard", QStringLiteral("JSON to clipboard")), {}, false,
                         Item::action([container, profile] {
                             startDetached(ProfilesNotifier::exportConfigToClipboard(container, profile));
                         }),
                         std::nullopt});
    // Has no action of its own: the null action together with the list of children makes it a
    // submenu.
    items.push_back(Item{text(_texts, u"common.share", QStringLiteral("Share")), icon("share"), false, nullptr, share});
    const auto openDetails = _nav.openDetails;
    const QString id = profile.id();
    items.push_back(Item{text(_texts, u"common.edit", QStringLiteral("Edit")), icon("edit"), false,
                         Item::action([openDetails, id] { if (openDetails) openDetails(id); }), std::nullopt});
    // The callback and the texts are copied so that confirmAndDelete() can ask its question
    // without going through the page.
    const auto confirm = _nav.confirm;
    const auto texts = _texts;
    items.push_back(Item{text(_texts, u"common.delete", QStringLiteral("Delete")), icon("delete"), false,
                         Item::action([container, confirm, texts, profile] {
                             startDetached(confirmAndDelete(container, confirm, texts, profile));
                         }),
                         std::nullopt});
    // The page is the parent, so a menu that is still open is destroyed together with it.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("profileActions"));
    ui::AdaptiveMenu::fill(menu, items);
    return menu;
}

}  // namespace zarvo

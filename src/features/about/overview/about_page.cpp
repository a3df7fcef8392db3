/*
 * Builds the about page: a header with logo and version, then a column of clickable tiles for the
 * update check, the working directory and several links. The constructor creates all widgets first
 * and then observes the translations, the app information and the update state, whose callbacks
 * fill in texts, reveal the update tile and report check results. Translations and app information
 * may arrive in either order, so each is kept in a member and `retranslate` works with what is
 * there. Tile actions read their providers when clicked, not when the page is built.
 */
#include "features/about/overview/about_page.h"

#include "core/app_info/app_addresses.h"
#include "core/directories/app_directories.h"
#include "core/localization/translations_provider.h"
#include "core/logger/logger.h"
#include "core/notification/notice_services.h"
#include "core/state/view_subscription.h"
#include "features/app_update/notifier/app_update_notifier.h"
#include "ui/assets.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/texts.h"
#include "ui/theme/icons.h"
#include "ui/widget/page_frame.h"
#include "ui/widget/progress_ring.h"
#include "utils/detached_task.h"
#include "utils/error_presenter.h"
#include "utils/uri_utils.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zarvo {

namespace {

const log::Logger& aboutLogger() {
    // Created on the first call, not during static initialisation.
    static const log::Logger logger(QStringLiteral("AboutPage"), log::Category::presentation);
    return logger;
}

// A label showing an icon in the text colour (`rightToLeftName` in a right-to-left layout).
QLabel* iconLabel(const QString& name, QWidget* parent, const QString& rightToLeftName = {}) {
    auto* label = new QLabel(parent);
    ui::setLiveIcon(label, {name, rightToLeftName});
    label->setFixedSize(24, 24);
    // Lets clicks pass through to the tile button that contains the icon.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void openPage(const QUrl& address) { startDetached(UriUtils::tryLaunch(address)); }

// Taking the shared pointer by value keeps the notifier alive in the coroutine frame until the
// check has finished, even if the page is closed meanwhile.
QCoro::Task<> runCheck(std::shared_ptr<AppUpdateNotifier> notifier) {
    auto checking = notifier->check();
    co_await checking;
}

}  // namespace

AboutPage::AboutPage(state::Container& container, std::function<void()> back, QWidget* parent)
    : QWidget(parent), _container(container) {
    auto* column = ui::setUpPage(this, QStringLiteral("AboutPage"));

    auto* bar = new QHBoxLayout();
    // An empty `back` means the page has nowhere to return to, so the button is left out.
    if (back) bar->addWidget(ui::makeBackButton(this, back));
    auto* title = ui::makePageTitle(this);
    title->setProperty("textKey", QStringLiteral("pages.about.title"));
    bar->addWidget(title, 1);
    // `makeOptionsButton` hands its menu back through this pointer, so it has to run before the
    // action is added.
    QMenu* menu = nullptr;
    bar->addWidget(ui::makeOptionsButton(this, &menu));
    // The action starts without text; `retranslate` sets it once translations are available.
    _copy = menu->addAction(QString(), this, [this] { copyAppInfo(); });
    _copy->setObjectName(QStringLiteral("addToClipboard"));
    bar->addSpacing(8);
    column->addLayout(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("aboutScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A scroll bar shows only when the content is taller than the window.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("aboutBody"));
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 16);
    list->setSpacing(0);

    // Header: the logo beside the title and the version.
    auto* header = new QHBoxLayout();
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(16);
    header->addStretch(1);
    auto* logo = new QLabel(body);
    logo->setObjectName(QStringLiteral("aboutLogo"));
    logo->setFixedSize(64, 64);
    logo->setPixmap(ui::Assets::images::logo.svg(64, 64));
    header->addWidget(logo);
    auto* names = new QVBoxLayout();
    names->setSpacing(4);
    names->addStretch(1);
    auto* appTitle = new QLabel(body);
    appTitle->setObjectName(QStringLiteral("appTitle"));
    appTitle->setProperty("role", QStringLiteral("title"));
    appTitle->setProperty("textKey", QStringLiteral("common.appTitle"));
    names->addWidget(appTitle);
    _version = new QLabel(body);
    _version->setObjectName(QStringLiteral("version"));
    _version->setTextFormat(Qt::PlainText);
    names->addWidget(_version);
    names->addStretch(1);
    header->addLayout(names);
    header->addStretch(1);
    list->addLayout(header);

    // Must be set before the first `addTile` or `openIcon` call, since both use `_list` as the
    // parent, and after `body` has its layout, which `addTile` appends to.
    _list = body;
    // The update tile is there for general builds only (shown once the app information is known).
    auto* trailing = new QWidget(body);
    auto* trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    // The arrow and the ring share one trailing slot, and `renderUpdateTile` shows exactly one of
    // them at a time. The ring starts hidden to match the idle state.
    _updateArrow = iconLabel(QStringLiteral("arrow_forward"), trailing, QStringLiteral("arrow_back"));
    _updateProgress = new ui::ProgressRing(24, trailing);
    _updateProgress->setObjectName(QStringLiteral("updateProgress"));
    _updateProgress->hide();
    trailingRow->addWidget(_updateArrow);
    trailingRow->addWidget(_updateProgress);
    _updateTile = addTile("checkForUpdate", "pages.about.checkForUpdate", trailing, [this] {
        startDetached(runCheck(_container.notifier(appUpdateNotifierProvider)));
    });
    // Stays hidden until the app information observer below finds a general release; for other
    // releases it is never shown.
    _updateTile->hide();
    addTile("openWorkingDir", "pages.about.openWorkingDir", nullptr, [this] {
        const auto dirs = _container.read(appDirectoriesProvider);
        // Until the directories have been resolved, a click does nothing.
        if (!dirs.hasValue()) return;
        openPage(QUrl::fromLocalFile(dirs.requireValue().workingDir));
    });
    list->addWidget(ui::makeDivider(body));
    // The member pointer selects which address a tile opens, so one helper serves all links. The
    // inner closure copies it, because it runs on later clicks, long after the constructor's
    // locals are gone.
    const auto link = [&](const char* name, const char* key, QUrl AppAddresses::*address) {
        addTile(name, key, openIcon(), [this, address] { openPage(_container.read(appAddressesProvider).*address); });
    };
    link("sourceCode", "pages.about.sourceCode", &AppAddresses::repository);
    // The channel tile leads to the repository's page as well.
    link("telegramChannel", "pages.about.telegramChannel", &AppAddresses::repository);
    link("termsAndConditions", "pages.about.termsAndConditions", &AppAddresses::terms);
    link("privacyPolicy", "pages.about.privacyPolicy", &AppAddresses::privacy);
    list->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // The observers come last because `observe` also fires at once by default: their callbacks can
    // run inside this constructor and touch `_copy`, `_version`, `_updateTile` and the progress
    // widgets, which must exist by then.
    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        // While translations are loading or have failed, the page keeps the texts it already has.
        if (!next.hasValue()) return;
        _texts = next.requireValue();
        retranslate();
    });
    state::observe(this, container, appInfoProvider, [this](const auto&, const state::AsyncValue<AppInfoEntity>& next) {
        if (!next.hasValue()) return;
        _appInfo = next.requireValue();
        _updateTile->setVisible(_appInfo->release == Release::general);
        retranslate();
    });
    state::observe(this, container, appUpdateNotifierProvider,
                   [this](const std::optional<AppUpdateState>& previous, const AppUpdateState& next) {
                       renderUpdateTile();
                       // Only changes seen while the page is shown lead to a notice.
                       if (previous) react(next);
                   });
}

QWidget* AboutPage::openIcon() { return iconLabel(QStringLiteral("open_in_new"), _list); }

// Appends a full-width button to the list, so tiles appear in the order of the calls. The title is
// stored only as a `textKey` property and gets its text in `retranslate`. `trailing` may be null;
// otherwise the tile takes it over as a child, whatever parent it had before.
QPushButton* AboutPage::addTile(const char* name, const char* titleKey, QWidget* trailing, std::function<void()> onTap) {
    auto* tile = new QPushButton(_list);
    tile->setObjectName(QString::fromLatin1(name));
    tile->setProperty("role", QStringLiteral("tile"));
    tile->setCursor(Qt::PointingHandCursor);
    tile->setMinimumHeight(56);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 8, 16, 8);
    auto* label = new QLabel(tile);
    label->setObjectName(QStringLiteral("tileTitle"));
    label->setProperty("role", QStringLiteral("bodyLarge"));
    label->setProperty("textKey", QString::fromLatin1(titleKey));
    // Without this the label would lie over the button and receive the mouse events meant for it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label, 1);
    if (trailing) {
        trailing->setParent(tile);
        row->addWidget(trailing);
    }
    // With `this` as context, the connection ends with the page, so the captured page pointer is
    // not used after its destruction.
    connect(tile, &QPushButton::clicked, this, std::move(onTap));
    // The cast relies on `_list` keeping the vertical layout the constructor gave it.
    static_cast<QVBoxLayout*>(_list->layout())->addWidget(tile);
    return tile;
}

void AboutPage::retranslate() {
    if (!_texts) return;
    ui::retranslateTree(this, *_texts);
    _copy->setText(_texts->common().addToClipboard());
    // This line is composed from two sources and so has no `textKey`. If the app information is
    // still missing, only the word and a space are shown; its observer calls this method again
    // when it arrives.
    _version->setText(_texts->common().version() + QLatin1Char(' ') + (_appInfo ? _appInfo->presentVersion() : QString()));
}

void AboutPage::renderUpdateTile() {
    // Reads the current state from the container, so the method needs no argument and gives the
    // same result however often it is called.
    const bool checking = std::holds_alternative<app_update::Checking>(_container.read(appUpdateNotifierProvider));
    _updateProgress->setVisible(checking);
    _updateArrow->setVisible(!checking);
}

// Reports the outcome of a check: a toast when there is no update or an error, a dialog when a
// version was found. States without a branch here, such as `Checking`, pass silently and affect
// only the tile.
void AboutPage::react(const AppUpdateState& next) {
    if (std::holds_alternative<app_update::NotAvailable>(next)) {
        const auto toasts = _container.read(toastServiceProvider);
        toasts->showSuccessToast(_texts ? _texts->pages().about().notAvailableMsg() : QString());
        return;
    }
    const RemoteVersionEntity* release = nullptr;
    if (const auto* available = std::get_if<app_update::Available>(&next)) release = &available->versionInfo;
    // An ignored version opens the same dialog as an available one, so a check started by hand
    // still shows it. `release` points into `next` and is valid only during this call.
    if (const auto* ignored = std::get_if<app_update::Ignored>(&next)) release = &ignored->versionInfo;
    if (release) {
        const auto dialogs = _container.read(ui::dialogNotifierProvider);
        startDetached(dialogs->showNewVersion(_appInfo ? _appInfo->presentVersion() : QString(), release->presentVersion(),
                                              QUrl(release->url)));
        return;
    }
    if (const auto* error = std::get_if<app_update::Error>(&next)) {
        const auto toasts = _container.read(toastServiceProvider);
        toasts->showErrorToast(ErrorPresenter::presentShortError(error->failure, textLookup(_texts)));
    }
}

void AboutPage::copyAppInfo() {
    // Before the app information is known there is nothing to copy, and the clipboard keeps its
    // content.
    if (!_appInfo) return;
    QApplication::clipboard()->setText(_appInfo->format());
    aboutLogger().debug(QStringLiteral("app information copied"));
}

}  // namespace zarvo

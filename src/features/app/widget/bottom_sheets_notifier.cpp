/*
 * Shows the app's modal sheets on the overlay layer found through the shared navigation key, each
 * operation suspended until its sheet closes. What the sheets need arrives in a `Deps` bundle,
 * which one factory fills for both the notifier's own provider and the `appSheetsProvider`
 * binding. A link handed over by the router takes a longer path: a zero timer, a liveness check,
 * then a small coroutine that owns the notifier while the user confirms and the sheet is open. The
 * layer is read from the key just before showing, so a window built later is still found.
 */
#include "features/app/widget/bottom_sheets_notifier.h"

#include "core/state/entry_link.h"
#include "features/app/notifier/go_router_notifier.h"
#include "features/per_app_proxy/widget/auto_apps_selection_modal.h"
#include "features/profile/widget/profile_sheets.h"
#include "features/profile/widget/sort_profiles_dialog.h"
#include "features/route_rules/notifier/rules_notifier.h"
#include "features/settings/widget/routing_sheets.h"
#include "singbox/options/config_options.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/texts.h"
#include "utils/detached_task.h"
#include "utils/host_scripts.h"
#include "utils/link_parser.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

namespace zarvo {

// Gives none in three cases: the parser rejects the link, the address is not http or https, or it
// has no host. An ftp address is thus refused although it names a host.
std::optional<QString> BottomSheetsNotifier::deepLinkHost(const QString& url) {
    const auto link = LinkParser::parse(url);
    if (!link) return std::nullopt;
    // Read as the download reads it: a web address with a host, taken as written.
    const QUrl address(link->url.trimmed(), QUrl::TolerantMode);
    // QUrl lower-cases the scheme while parsing, so comparing with lower-case literals also
    // accepts "HTTPS".
    const bool web = address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https");
    const QString host = address.host(QUrl::FullyEncoded);
    if (!address.isValid() || !web || host.isEmpty()) return std::nullopt;
    return host;
}

QCoro::Task<> BottomSheetsNotifier::showAddProfile(std::optional<QString> url, bool triggeredByDeepLink) {
    // What is needed after the first wait is copied first: the holder may be released meanwhile.
    const std::shared_ptr<ui::RootNavKey> key = _deps.key;
    // Fetched once, so the title and message of the confirmation are in the same language even if
    // the preference changes during the wait.
    const std::shared_ptr<const Translations> texts = _deps.texts();
    // Not owned: the container must outlive the wait, because it is dereferenced again after the
    // user has answered.
    state::Container* container = _deps.container;
    // Both conditions are needed to ask: a `url` given without the flag goes straight into the
    // sheet, and the flag without a `url` opens the sheet with none.
    if (url && triggeredByDeepLink) {
        const std::shared_ptr<DialogService> dialogs = _deps.dialogs;
        const std::optional<QString> found = deepLinkHost(*url);
        if (!found) {
            // Nothing the app could download: refused before anything is asked.
            auto told = dialogs->showOk(texts->pages().profiles().msg().add().failure(), texts->errors().profiles().invalidUrl());
            co_await told;
            co_return;
        }
        const QString host = *found;
        const auto& warning = texts->dialogs().confirmation().addProfileByDeepLinkWarning();
        const QString title = warning.title();
        // A host that mixes scripts is wrapped in the marked text; otherwise the bare host goes
        // into the message.
        const QString message = warning.message(hostMixesScripts(host) ? warning.mixedScriptsHost(host) : host);
        auto asked = dialogs->showConfirmation(title, message);
        const bool agreed = co_await asked;
        if (!agreed) co_return;
    }
    // The layer of now (the window may have been built while the user was asked).
    const QPointer<ui::OverlayLayer> now = key->layer;
    auto shown = ui::showOnLayer(now, new AddProfileModal(*container, url));
    co_await shown;
}

// The callbacks keep a plain pointer to the container, which must outlive the returned object.
// Providers are read when an action fires, not when this is built. `goHome` may be empty, as the
// profiles sheet passes it.
ProfilesPage::Navigation profilesNavigation(state::Container& container, std::function<void()> goHome,
                                            std::function<void(QString id)> openDetails) {
    state::Container* c = &container;
    ProfilesPage::Navigation nav;
    nav.goHome = std::move(goHome);
    nav.openDetails = std::move(openDetails);
    // Nothing here holds the notifier once the call is detached, which is why `showAddProfile`
    // works from local copies after its first wait.
    nav.openAddProfile = [c] { startDetached(c->read(bottomSheetsNotifierProvider)->showAddProfile()); };
    nav.openSort = [c] {
        auto dialogs = c->read(ui::dialogNotifierProvider);
        startDetached(dialogs->template show<bool>(new SortProfilesDialog(*c, *dialogs->texts())));
    };
    nav.showQr = [c](const QString& link, const QString& name) { startDetached(c->read(ui::dialogNotifierProvider)->showQrCode(link, name)); };
    // Hands the task back instead of detaching it, since the caller needs the user's answer.
    nav.confirm = [c](QString title, QString message) {
        return c->read(ui::dialogNotifierProvider)->showConfirmation(std::move(title), std::move(message));
    };
    return nav;
}

QCoro::Task<> BottomSheetsNotifier::showProfilesOverview() {
    const std::shared_ptr<ui::RootNavKey> key = _deps.key;
    // Leaving the list closes the sheet (the sheet's own doing); "Edit" opens the details page.
    auto nav = profilesNavigation(*_deps.container, {}, [key](const QString& id) {
        // While no navigation function is set on the key, "Edit" does nothing; calling an empty
        // `std::function` would throw.
        if (key->goNamedWith) key->goNamedWith(QStringLiteral("profileDetails"), {{QStringLiteral("id"), id}});
    });
    auto shown = ui::showOnLayer(key->layer, new ProfilesModal(*_deps.container, std::move(nav)));
    co_await shown;
}

QCoro::Task<> BottomSheetsNotifier::showPredefinedRules() {
    auto shown = ui::showOnLayer(_deps.key->layer, new PredefinedRulesModal(*_deps.texts(), _deps.addRule));
    co_await shown;
}

QCoro::Task<> BottomSheetsNotifier::showAutoAppsSelection(AppProxyMode mode) {
    auto shown = ui::showOnLayer(_deps.key->layer, new AutoAppsSelectionModal(*_deps.container, mode));
    co_await shown;
}

namespace {
// Each call makes a separate notifier. The texts are asked of the dialog notifier on each use, so
// a sheet opened after a language change gets the new ones.
std::shared_ptr<BottomSheetsNotifier> makeBottomSheets(state::Ref& ref) {
    BottomSheetsNotifier::Deps deps;
    deps.key = ref.read(ui::rootNavKeyProvider);
    deps.dialogs = ref.read(dialogServiceProvider);
    const auto dialogs = ref.read(ui::dialogNotifierProvider);
    deps.texts = [dialogs] { return dialogs->texts(); };
    deps.container = &ref.container();
    const state::EntryLink link(ref);
    deps.addRule = [link](const config::Rule& rule) {
        // A rule picked when the link is no longer alive is dropped silently.
        if (link.alive()) link.notifier(rulesNotifierProvider)->addRule(rule);
    };
    return std::make_shared<BottomSheetsNotifier>(std::move(deps));
}
}  // namespace

const state::Provider<std::shared_ptr<BottomSheetsNotifier>> bottomSheetsNotifierProvider(
    QStringLiteral("bottomSheetsNotifierProvider"), state::Lifetime::autoDispose, makeBottomSheets);

state::Override appSheetsOverride() {
    // The explicit return type converts the pointer to the `AppSheets` interface.
    return appSheetsProvider.overrideWith([](state::Ref& ref) -> std::shared_ptr<AppSheets> { return makeBottomSheets(ref); });
}

namespace {
// Keeps the holder while its sheet is open.
QCoro::Task<> addFromLink(std::shared_ptr<BottomSheetsNotifier> sheets, QString link) {
    // `true` marks the link as coming from outside, so its host is confirmed before the sheet
    // opens.
    auto shown = sheets->showAddProfile(link, true);
    co_await shown;
}
}  // namespace

std::vector<state::Override> overlayFeatureOverrides() {
    return {appSheetsOverride(), ui::dialogNotifierProvider.overrideWith([](state::Ref& ref) {
                const state::EntryLink link(ref);
                return std::make_shared<ui::DialogNotifier>(ref.container(), [link] {
                    // The liveness test comes first and short-circuits the read; once the link is
                    // dead, the experimental features count as off.
                    return link.alive() && link.read(singbox::ConfigOptions::hasExperimentalFeatures);
                });
            }),
            addProfileOpenerProvider.overrideWith([](state::Ref& ref) {
        const state::EntryLink link(ref);
        return std::function<void(const QString&)>([link](const QString& url) {
            // After the current frame: the router is in the middle of a navigation.
            QTimer::singleShot(0, QCoreApplication::instance(), [link, url] {
                // Tested when the timer fires, not when it is set, because the entry may go in
                // between. `url` is captured by value, as the caller's reference may have ended by
                // then.
                if (!link.alive()) return;
                startDetached(addFromLink(link.read(bottomSheetsNotifierProvider), url));
            });
        });
    })};
}

}  // namespace zarvo

#pragma once

// The one way to open a modal bottom sheet: each operation builds its sheet, shows it on the
// window's overlay layer and completes when it closes (at once, showing nothing, while there is no
// overlay layer). The features reach it through `appSheetsProvider` (core/dialog/app_sheets.h),
// which the shell binds to it.

#include "core/dialog/app_sheets.h"
#include "core/dialog/dialog_service.h"
#include "core/localization/translations.h"
#include "core/db/app_proxy_mode.h"
#include "core/state/providers.h"
#include "features/profile/overview/profiles_page.h"
#include "ui/overlay/overlay_layer.h"
#include "v2/config/route_rule.pb.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zarvo {

class BottomSheetsNotifier final : public AppSheets {
public:
    struct Deps {
        std::shared_ptr<ui::RootNavKey> key;
        std::shared_ptr<DialogService> dialogs;
        // The texts of the language of the moment.
        std::function<std::shared_ptr<const Translations>()> texts;
        // Where the profile sheets find their state.
        state::Container* container = nullptr;
        // Adds a routing rule (the predefined-rules sheet).
        std::function<void(const config::Rule&)> addRule;
    };

    explicit BottomSheetsNotifier(Deps deps) : _deps(std::move(deps)) {}

    // The add-profile sheet (it may fill the window's height) given `url`. A link from outside
    // (`triggeredByDeepLink` with a `url`) is first confirmed by the user, naming the host of the
    // address it would download; declined or dismissed, no sheet opens. A link that carries no
    // address the app can download is refused with a notice, without asking.
    QCoro::Task<> showAddProfile(std::optional<QString> url = std::nullopt, bool triggeredByDeepLink = false) override;
    QCoro::Task<> showProfilesOverview() override;
    QCoro::Task<> showPredefinedRules() override;
    // The automatic selection of the list `mode`; not scroll-controlled: it stops at 9/16 of the
    // window's height.
    QCoro::Task<> showAutoAppsSelection(AppProxyMode mode) override;

    // The host the deep-link confirmation names: the host of the web address the link makes the app
    // download (the "url" parameter, or what follows the app link's host, as written), read as
    // the download reads it; none when the link carries no such address. Always in its ASCII form
    // ("xn--..."), so that a look-alike of another name shows as what it is; the confirmation also
    // marks a host whose labels mix scripts.
    static std::optional<QString> deepLinkHost(const QString& url);

private:
    Deps _deps;
};

// The profile list's actions that open dialogs and sheets, the same on its page and in its sheet,
// with where leaving the list (`goHome`) and "Edit" (`openDetails`) lead.
ProfilesPage::Navigation profilesNavigation(state::Container& container, std::function<void()> goHome,
                                            std::function<void(QString id)> openDetails);

// Released when no view holds it.
extern const state::Provider<std::shared_ptr<BottomSheetsNotifier>> bottomSheetsNotifierProvider;

// Binds `appSheetsProvider` to a `BottomSheetsNotifier` (one of the overlay overrides).
state::Override appSheetsOverride();

// Binds the features' sheet opener (`appSheetsOverride`) and the router's link opener (`addProfileOpenerProvider`) to the add-profile sheet, asked after
// the current frame, and gives the dialogs the option document's experimental features; the shell
// adds these overrides at start-up.
std::vector<state::Override> overlayFeatureOverrides();

}  // namespace zarvo

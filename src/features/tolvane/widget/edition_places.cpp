/*
 * Binds the edition's widgets to named places on the generic pages, which lets those pages host
 * them without knowing their classes. addEditionPlaces() fills a registry with factories rather
 * than widgets, so nothing is built until a factory is called. The registry reaches the pages
 * through an override of ui::pagePlacesProvider, and editionOverrides() bundles it with the
 * override for the connection's crash recorder.
 */
#include "features/tolvane/widget/edition_places.h"

#include "core/model/connection_crash_recorder.h"
#include "core/state/container.h"
#include "features/tolvane/notifier/zarvo_crash_report.h"
#include "features/tolvane/widget/country_card.h"
#include "features/tolvane/widget/country_settings_tile.h"
#include "features/tolvane/widget/crash_report_banner.h"
#include "features/tolvane/widget/report_problem_tile.h"
#include "features/tolvane/widget/update_banner.h"
#include "features/tolvane/widget/update_hint.h"
#include "features/tolvane/widget/update_settings_tile.h"
#include "features/tolvane/widget/pay_in_bot_tile.h"
#include "features/tolvane/widget/zarvo_access_banner.h"
#include "features/tolvane/widget/zarvo_access_notice.h"
#include "features/tolvane/widget/zarvo_vpn_guard_listener.h"

namespace zarvo {

namespace {
// Makes a factory for widget class W, which must derive from QWidget and have a constructor taking
// the container and the parent. The explicit return type gives each factory the same signature
// whatever W is.
template <class W>
ui::PagePlaces::Factory make() {
    return [](state::Container& container, QWidget* parent) -> QWidget* { return new W(container, parent); };
}
}  // namespace

void addEditionPlaces(ui::PagePlaces& places) {
    places.add(QString::fromUtf16(ui::places::homeAccessNotice), make<ZarvoAccessNotice>());
    places.add(QString::fromUtf16(ui::places::homeAccessBanner), make<ZarvoAccessBanner>());
    places.add(QString::fromUtf16(ui::places::homeCountryCard), make<CountryCard>());
    places.add(QString::fromUtf16(ui::places::homeCrashReport), make<CrashReportBanner>());
    places.add(QString::fromUtf16(ui::places::homeUpdateBanner), make<UpdateBanner>());
    places.add(QString::fromUtf16(ui::places::homeUpdateHint), make<UpdateHint>());
    // The body is wrapped, not added: the factory also receives the existing child and returns a
    // widget built around it, which is why make() does not fit here.
    places.setWrapper(QString::fromUtf16(ui::places::homeBody),
                      [](state::Container& container, QWidget* child, QWidget* parent) -> QWidget* {
                          return new ZarvoVpnGuardListener(container, child, parent);
                      });
    places.add(QString::fromUtf16(ui::places::settingsCountry), make<CountrySettingsTile>());
    places.add(QString::fromUtf16(ui::places::settingsUpdates), make<UpdateSettingsTile>());
    places.add(QString::fromUtf16(ui::places::settingsPayment), make<PayInBotTile>());
    places.add(QString::fromUtf16(ui::places::settingsReport), make<ReportProblemTile>());
}

// The registry is filled while still mutable and then handed out as a pointer to const, so readers
// of the provider cannot add places afterwards. A new place belongs in addEditionPlaces().
state::Override editionPlacesOverride() {
    return ui::pagePlacesProvider.overrideWith([](state::Ref&) -> std::shared_ptr<const ui::PagePlaces> {
        auto places = std::make_shared<ui::PagePlaces>();
        addEditionPlaces(*places);
        return places;
    });
}

std::vector<state::Override> editionOverrides() {
    return {editionPlacesOverride(),
            connectionCrashRecorderProvider.overrideWith([](state::Ref& ref) -> std::shared_ptr<ConnectionCrashRecorder> {
                // The recorder is built from the container, not from the ref that the provider
                // passes in.
                return zarvoConnectionCrashRecorder(ref.container());
            })};
}

}  // namespace zarvo

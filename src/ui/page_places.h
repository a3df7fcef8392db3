#pragma once

// Places on the pages that another feature fills: the page asks for the widgets of each of its
// places by name and shows them in the order they were added. The shell binds `pagePlacesProvider`
// at start-up to the places the edition fills; unbound, every place is empty.

#include "core/state/providers.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QWidget;

namespace zarvo::ui {

// The names of the places (each also the object name of the widget that holds it).
namespace places {
inline constexpr char16_t homeAccessNotice[] = u"zarvoAccessNoticeSlot";
inline constexpr char16_t homeAccessBanner[] = u"zarvoAccessBannerSlot";
inline constexpr char16_t homeCountryCard[] = u"countryCardSlot";
inline constexpr char16_t homeCrashReport[] = u"crashReportBannerSlot";
inline constexpr char16_t homeUpdateBanner[] = u"updateBannerSlot";
inline constexpr char16_t homeUpdateHint[] = u"updateHintSlot";
// The home page's body (the scroll area of that name) goes in what this place's wrapper makes.
inline constexpr char16_t homeBody[] = u"homeBody";
inline constexpr char16_t settingsCountry[] = u"countryTileSlot";
inline constexpr char16_t settingsUpdates[] = u"updateSettingsTileSlot";
inline constexpr char16_t settingsPayment[] = u"payInBotTileSlot";
inline constexpr char16_t settingsReport[] = u"reportProblemTileSlot";
}  // namespace places

class PagePlaces {
public:
    // Makes a widget under `parent`.
    using Factory = std::function<QWidget*(state::Container& container, QWidget* parent)>;
    // Makes a widget under `parent` that holds `child`.
    using Wrapper = std::function<QWidget*(state::Container& container, QWidget* child, QWidget* parent)>;

    void add(QString place, Factory factory);
    // The last wrapper set for a place is the one used.
    void setWrapper(QString place, Wrapper wrapper);

    // The widgets of `place`, made now, in the order their factories were added.
    std::vector<QWidget*> make(const QString& place, state::Container& container, QWidget* parent) const;
    // `child` in the widget the wrapper of `place` makes; `child` itself when the place has none.
    QWidget* wrap(const QString& place, state::Container& container, QWidget* child, QWidget* parent) const;

private:
    std::vector<std::pair<QString, Factory>> _factories;
    std::vector<std::pair<QString, Wrapper>> _wrappers;
};

// Must be overridden to fill any place (the shell: the edition's places).
extern const state::Provider<std::shared_ptr<const PagePlaces>> pagePlacesProvider;

}  // namespace zarvo::ui

#pragma once

#include "core/state/container.h"
#include "features/profile/model/profile_entity.h"
#include "ui/widget/long_press.h"

#include "v2/tcore/core.pb.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zarvo {

class ActiveProxyFooter;
class ConnectionButton;
class MainProfileTile;
class WorldMapBackdrop;
class Translations;

// The first page: a bar with the logo, the title and version and the way to the settings; over a
// faint world map (rendered on a worker, see WorldMapBackdrop), the active profile's tile, the
// places of the edition's notices and cards, and,
// centred in the room that is left, the connection button with the delay of the active outbound, followed by the active outbound's card.
//
// The places are widgets with a vertical layout, found by object name and filled from
// `ui::pagePlacesProvider` (ui/page_places.h), each shown once it holds something (the body goes in
// the wrapper of the place "homeBody", when there is one): "zarvoAccessNoticeSlot"
// (the edition's access notice, shown in place of the profile tile while there is no active
// profile), "zarvoAccessBannerSlot" (the access banner, always there), "countryCardSlot" (the
// connection country's card), "crashReportBannerSlot" (the crash report's banner),
// "updateBannerSlot" and "updateHintSlot" (the updater's offer and hint).
class HomePage final : public QWidget {
    Q_OBJECT
public:
    struct Navigation {
        // Replaces the location with the settings.
        std::function<void()> goSettings;
        // Goes to the profiles route.
        std::function<void()> goProfiles;
        // Opens an outbound's details.
        std::function<void(const tcore::OutboundInfo&)> showProxyInfo;
        // Opens the outbounds page (the "proxies" route).
        std::function<void()> openProxies;
    };

    HomePage(state::Container& container, Navigation navigation, QWidget* parent = nullptr);

    // The active profile's tile, while there is one.
    MainProfileTile* profileTile() const { return _tile; }
    ConnectionButton* connectionButton() const { return _button; }
    QWidget* slot(const QString& name) const;
    // Whether the world map behind the body is painted as rendered for the page's size and theme
    // (it is rendered on a worker; until then the last one stands in, scaled).
    bool mapReady() const;

    // How long the title must be held to open the settings.
    static constexpr int kLongPressMs = 500;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeBar();
    QRect mapArea() const;
    QWidget* makeSlot(QVBoxLayout* column, const QString& name);
    void showActiveProfile();
    void retranslate();
    // Tab follows the screen: the page's focusable widgets chained in the order of its layouts
    // (a part made later, like the profile tile, would otherwise come last).
    void orderTabs();

    state::Container& _container;
    Navigation _nav;
    std::shared_ptr<const Translations> _texts;
    QWidget* _title = nullptr;
    QPushButton* _menu = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _tileSlot = nullptr;
    QWidget* _accessNotice = nullptr;
    MainProfileTile* _tile = nullptr;
    ConnectionButton* _button = nullptr;
    std::unique_ptr<ui::LongPress> _longPress;
    WorldMapBackdrop* _map = nullptr;
};

}  // namespace zarvo

#pragma once

// The chain page: the path of the traffic as the five levels of the chain diagram, from the app to
// the final bypass. The level of the layer that is on (extra security or unblocker) holds the rows
// of that layer's mode; the main profile's level names the active profile ("Not set" without one).
// Which layer is on and its mode are chosen with the mode buttons of the diagram, not here. Every
// row writes its preference at once.

#include "core/localization/translations.h"
#include "core/state/container.h"
#include "features/chain/model/chain_timeline_level.h"
#include "features/chain/model/chain_type.h"
#include "features/settings/widget/settings_list_page.h"

#include <QHash>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QVBoxLayout;

namespace zarvo {

class ChainTimeline;
namespace ui {
class ElidedLabel;
}

class ChainOptionsPage final : public SettingsListPage {
    Q_OBJECT
public:
    ChainOptionsPage(state::Container& container, std::function<void()> back, QWidget* parent = nullptr);

    ChainTimeline* timeline(ChainTimelineLevel level) const { return _levels[std::size_t(level)]; }
    // The rows of a layer, in order (none while the layer is off).
    QList<QWidget*> layerRows(ChainType type) const;
    // The main profile's line.
    ui::ElidedLabel* mainProfileLine() const { return _mainProfile; }

private:
    // Puts the rows of the layer's current mode in its level, or none while it is off.
    void fillLayer(ChainType type);
    void addLayerRow(ChainType type, QWidget* row, const char* name);
    void addWarpRows(ChainType type);
    void addPsiphonRows(ChainType type);
    void addProfileRow(ChainType type);
    void showMainProfile();
    void retranslate();

    std::shared_ptr<const Translations> _texts;
    std::array<ChainTimeline*, 5> _levels{};
    std::array<QWidget*, 2> _layers{};
    std::array<QVBoxLayout*, 2> _layerLayouts{};
    ui::ElidedLabel* _mainProfile = nullptr;
    // The stored profiles, for the profile rows: their ids in list order and their names.
    QList<std::optional<QString>> _profileIds;
    std::shared_ptr<QHash<QString, QString>> _profileNames = std::make_shared<QHash<QString, QString>>();
};

}  // namespace zarvo

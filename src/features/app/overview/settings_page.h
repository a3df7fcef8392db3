#pragma once

// The root of the settings branch: the options menu (import after a confirmation, the two kinds of
// export, reset), the places of the edition's tiles and one entry per settings section. The chain
// section shows only while a profile is stored; Logs and About are listed on every size class.
//
// The places are widgets with a vertical layout, found by object name and filled from
// `ui::pagePlacesProvider` (ui/page_places.h), each shown once it holds something: "countryTileSlot"
// holds the connection country's tile (followed by the always-on VPN entry, which shows nothing on
// a desktop), "updateSettingsTileSlot" the updater's tile,
// "payInBotTileSlot" the edition's payment tile and "reportProblemTileSlot" the problem report's tile.

#include "features/common/widget/pref_tile.h"

#include <QWidget>

#include <functional>

class QMenu;
class QToolButton;
class QLabel;

namespace zarvo {

// A section entry: the icon, the title, the optional subtitle and a chevron; a tap goes (replacing
// the location) to the section's route.
class SettingsSection final : public PrefTile {
    Q_OBJECT
public:
    SettingsSection(state::Container& container, QString titleKey, QString subtitleKey, const QString& icon,
                    std::function<void()> go, QWidget* parent = nullptr);

protected:
    void refresh() override;
    void changeEvent(QEvent* event) override;

private:
    // The chevron points the way the layout reads.
    void placeChevron();

    QString _subtitleKey;
    QLabel* _chevron = nullptr;
};

class SettingsPage final : public QWidget {
    Q_OBJECT
public:
    struct Navigation {
        // Replaces the location with the named route's location.
        std::function<void(const QString& routeName)> goNamed;
        // Replaces the location.
        std::function<void(const QString& location)> go;
    };

    SettingsPage(state::Container& container, Navigation navigation, QWidget* parent = nullptr);

    QMenu* optionsMenu() const { return _menu; }
    // The section entries in their order, by object name ("section.general", ...), shown ones only.
    QStringList shownSections() const;

private:
    void buildMenu();
    void retranslate();

    state::Container& _container;
    Navigation _nav;
    QLabel* _title = nullptr;
    QToolButton* _back = nullptr;
    QToolButton* _more = nullptr;
    QMenu* _menu = nullptr;
    QWidget* _chain = nullptr;
    std::vector<QWidget*> _sections;
};

}  // namespace zarvo

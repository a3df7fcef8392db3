#pragma once

#include "core/app_info/app_info.h"
#include "core/state/container.h"
#include "features/app_update/model/app_update_state.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QPushButton;

namespace zarvo {

class Translations;

namespace ui {
class ProgressRing;
}

// The app's name and version, the update check, the working folder, the links to the source, the
// channel, the terms and the privacy policy, and the app information copied to the clipboard.
class AboutPage final : public QWidget {
    Q_OBJECT
public:
    // `back` leaves the page (none at the top of a branch).
    AboutPage(state::Container& container, std::function<void()> back = {}, QWidget* parent = nullptr);

    // Puts the app information's full text on the clipboard.
    void copyAppInfo();

private:
    void retranslate();
    void renderUpdateTile();
    void react(const AppUpdateState& next);
    QPushButton* addTile(const char* name, const char* titleKey, QWidget* trailing, std::function<void()> onTap);
    QWidget* openIcon();

    state::Container& _container;
    std::shared_ptr<const Translations> _texts;
    std::optional<AppInfoEntity> _appInfo;
    QWidget* _list = nullptr;
    QLabel* _version = nullptr;
    QAction* _copy = nullptr;
    QPushButton* _updateTile = nullptr;
    QLabel* _updateArrow = nullptr;
    ui::ProgressRing* _updateProgress = nullptr;
};

}  // namespace zarvo
